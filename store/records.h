#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/currency.h"

namespace velmor {

/// A text column of fixed width: always exactly N code page 437 characters.
/// Assigning a text left-aligns it, padding with blanks or cutting on the right.
template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t width = N;
  FixedText() { chars_.fill(' '); }
  FixedText(std::string_view text) { assign(text); }  // NOLINT: texts convert implicitly
  FixedText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  void assign(std::string_view text) {
    chars_.fill(' ');
    for (std::size_t i = 0; i < N && i < text.size(); ++i) chars_[i] = text[i];
  }
  void clear() { chars_.fill(' '); }
  std::string_view view() const { return {chars_.data(), N}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT
  bool blank() const {
    for (char c : chars_)
      if (c != ' ') return false;
    return true;
  }
  char operator[](std::size_t i) const { return chars_[i]; }
  friend bool operator==(const FixedText&, const FixedText&) = default;

 private:
  std::array<char, N> chars_;
};

/// The employer (AGTable holds at most one row).
struct AGRecord {
  FixedText<6> AGANREDE;
  FixedText<25> AGTITEL;
  FixedText<25> AGZUSATZ;
  FixedText<25> AGNAME;
  FixedText<5> AGPLZ;
  FixedText<25> AGSTRASSE;
  FixedText<25> AGORT;
  FixedText<25> AGFIAMT;
  FixedText<5> AGFIPLZ;
  friend bool operator==(const AGRecord&, const AGRecord&) = default;
};

/// One employee; ANNAME is the key trips are recorded under.
struct ANRecord {
  FixedText<25> ANNAME;
  FixedText<25> ANSTRASSE;
  FixedText<5> ANPLZ;
  FixedText<25> ANORT;
  FixedText<25> ANFIAMT;
  FixedText<5> ANFIPLZ;
  friend bool operator==(const ANRecord&, const ANRecord&) = default;
};

/// The allowance rates (KSTable holds at most one row); rates in hundredths of a DM.
struct KSRecord {
  std::int16_t ST35 = 0;
  Currency KS35;
  std::int16_t ST28 = 0;
  Currency KS28;
  std::int16_t ST17 = 0;
  Currency KS17;
  std::int16_t ST10 = 0;
  Currency KS10;
  std::int16_t MINENTF = 0;
  std::int16_t MINSTD = 0;
  std::int16_t MINKM = 0;
  std::int16_t DGDM = 0;
  std::int16_t KMGELD = 0;
  friend bool operator==(const KSRecord&, const KSRecord&) = default;
};

/// One trip day of one employee.
struct ReiseRecord {
  FixedText<3> SATZNR;  ///< right-aligned digits
  FixedText<4> MJ;      ///< MMJJ
  FixedText<25> NAME;
  FixedText<2> TAG;  ///< "01" to "31"
  FixedText<4> VON;  ///< HHMM
  FixedText<4> BIS;  ///< HHMM
  Currency STD;      ///< hours of absence
  FixedText<6> KMA;
  FixedText<6> KME;
  Currency KM;
  Currency DM;  ///< the day's allowance
  FixedText<30> ZIEL;
  FixedText<30> KUNDE;
  FixedText<30> KUNDE1;
  FixedText<6> DATUM;  ///< JJMMTT
  FixedText<2> DR;     ///< "DR" or "DG"
  FixedText<20> BEMERK;
  friend bool operator==(const ReiseRecord&, const ReiseRecord&) = default;
};

/// The record number text: digits right-aligned in three characters (0 to 999;
/// std::out_of_range beyond, which three characters cannot hold).
std::string record_number_text(int number);

/// Blanks what a day was typed with and what was worked out from it. Its month/year,
/// name and day stay, and so do its number, allowance and kind.
void clear_day(ReiseRecord& day);

/// The four shared current records: what one mask leaves here the next one finds.
struct Records {
  AGRecord ag;
  ANRecord an;
  KSRecord ks;
  ReiseRecord reise;
};

}  // namespace velmor
