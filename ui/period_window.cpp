/*
 * Shows a window with two date fields and a name field and lets function keys act on what they
 * hold. open_period_window has to come first: it draws the window and leaves it open for
 * run_period_window, which runs the fields as a form and closes the window on Esc. The values live
 * only on the screen and are read from there at each function key.
 */
#include "ui/period_window.h"

#include "text/cp437.h"
#include "ui/form.h"
#include "ui/palette.h"

namespace velmor {

namespace {

constexpr int kWindow = 1;

// Typing wraps within a field; Left and Right at its edge beep and go to its start.
constexpr FieldRules kDateRules{true, FieldRules::Full::Wrap, FieldRules::Edge::BeepToFirst};
constexpr FieldRules kNameRules{false, FieldRules::Full::Wrap, FieldRules::Edge::BeepToFirst};

}  // namespace

void open_period_window(App& app, const PeriodWindow& w, const PeriodTexts& shown) {
  app.win.win_open(kWindow, {.row1 = 6,
                             .col1 = 13,
                             .row2 = w.last_row,
                             .col2 = 64,
                             .highlight = palette::kPlainHighlight,
                             .title = w.title});
  for (const WindowText& t : w.texts) {
    app.win.win_locate(t.row, t.col);
    app.win.win_print(t.mode, cp(t.text));
  }
  set_colours(app.con, palette::kField);
  // The presets are painted unconverted, unlike the window's texts, so they must already be in the
  // screen's code page.
  for (std::size_t i = 0; i < w.fields.size(); ++i) paint_field(app.con, w.fields[i], shown[i]);
}

void run_period_window(App& app, const PeriodWindow& w,
                       const std::function<int(Key, const PeriodTexts&)>& take) {
  const Form form{
      .fields = {{w.fields[0], kDateRules}, {w.fields[1], kDateRules}, {w.fields[2], kNameRules}},
      .colours = palette::kField,
      .moves = kEnterMoves,
      .escape = [&] { app.win.win_close(kWindow); },
      .key = [&](int, Key k) -> std::optional<FormStep> {
        // An empty result hands the key on to the field editor, so typing still works.
        if (!k.is_scan(scan::F1) && !k.is_scan(scan::F2) && !k.is_scan(scan::F3))
          return std::nullopt;
        PeriodTexts texts;
        for (std::size_t i = 0; i < w.fields.size(); ++i)
          texts[i] = field_text(app.con, w.fields[i]);
        // The enter step also sets the field colours again and shows the cursor, which field_text
        // has hidden.
        return FormStep::enter(take(k, texts));
      }};
  run_form(app.con, form);
}

}  // namespace velmor
