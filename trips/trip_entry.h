#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "store/records.h"
#include "terminal/keys.h"
#include "trips/main_screen.h"
#include "ui/form.h"
#include "ui/mask_context.h"

namespace velmor {

/// What trip field n (1 to 12) shows of a trip record: the column as stored, for
/// field 6 the trimmed plain number text of KM.
std::string trip_field_value(const ReiseRecord& day, int n);

/// The trip entry mask in the left panel of the main screen: one day of one employee
/// typed into twelve fields, checked when a field is left and saved with Enter in the
/// last field. Its state lives as long as the main screen.
class TripEntry {
 public:
  /// Enter, Backspace, ordinary characters, Home, End, Up, Down, Left and Right.
  void key(App& app, int& current_field, Key k);
  /// F7: the last end reading, month/year and day recorded for the employee.
  void last_reading(App& app, int& current_field);

  /// KME of the last saved day whose end reading was above 0.
  const std::string& last_end_reading() const { return last_end_reading_; }
  /// The day being typed. It is the mask's own: the other masks read their rows into
  /// the shared trip record, and none of that may show here or be saved from here.
  const ReiseRecord& day() const { return day_; }

 private:
  /// A move key leaves field `l.from`: the field that becomes current.
  FormStep leave(App& app, int& current, const Leaving& l);
  /// Takes the field being left from the screen and rebuilds the trip record; with
  /// the check, false when the key's own move must not happen.
  bool commit(App& app, int& current, bool with_check);
  bool check_field(App& app, int& current);
  /// Before a save, month/year and name must be there, then the checks of fields 1 to 3
  /// again, however the last field was reached; false when one fails.
  bool check_key_fields(App& app, int& current);
  void rebuild();
  /// F7 makes field 1 current: the field it leaves is taken as Up takes it, so that
  /// nothing typed there is lost, and no longer highlighted.
  void leave_for_first_field(App& app, int& current);
  void save(App& app, int& current);

  void paint(App& app, int n, bool current) const;
  void repaint_forward(App& app, int n) const;
  void repaint_backward(App& app, int n) const;
  void repaint_all(App& app, int current) const;

  std::array<std::string, 12> committed_;
  std::string last_end_reading_ = "      ";
  ReiseRecord day_;
};

/// Binds a new trip entry mask into the main screen's actions (the trip field keys and
/// F7); they share its state, which lives as long as any of them.
std::shared_ptr<TripEntry> bind_trip_entry(MainActions& actions);

}  // namespace velmor
