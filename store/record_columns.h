#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

#include "store/records.h"

namespace velmor {

// The columns of each record type, one table a record: the file's tables, their check at
// the start, the reading and the writing of rows are all made from it. A member missing
// from its table would silently never be stored, so the build counts the members against
// the table below.

enum class ColumnKind {
  Text,    ///< a FixedText: UTF-8 TEXT holding exactly its width in code page 437 characters
  Amount,  ///< a Currency: INTEGER ten-thousandths
  Count,   ///< a std::int16_t: INTEGER
};

/// The most an Amount column holds either way, in ten-thousandths: seven whole digits, more
/// than any mask writes. The sum of every trip day's amount, even times a 16-bit number
/// (the mileage money per km), then stays within a Currency.
inline constexpr std::int64_t kAmountLimit = 99'999'999'999;
/// The trip days a file holds at most: their record numbers have three digits.
inline constexpr std::int64_t kMostTripDays = 999;
static_assert(kAmountLimit * kMostTripDays <=
              std::numeric_limits<std::int64_t>::max() / std::numeric_limits<std::int16_t>::max());

/// One column of record type R and the member it is stored from.
template <class R>
struct Column {
  const char* name;
  ColumnKind kind;
  std::size_t width;  ///< a text's characters; 0 for a number
  // The member, as a text or as a number by kind; the other pair is null.
  std::string_view (*text)(const R&) = nullptr;
  void (*set_text)(R&, std::string_view) = nullptr;
  std::int64_t (*number)(const R&) = nullptr;
  void (*set_number)(R&, std::int64_t) = nullptr;
};

namespace column_detail {

template <class R, class T>
R record_of(T R::*);
template <class R, class T>
T member_of(T R::*);

template <class T>
struct is_fixed_text : std::false_type {};
template <std::size_t N>
struct is_fixed_text<FixedText<N>> : std::true_type {};

/// Converts to any member type; only ever named in an unevaluated test.
struct AnyMember {
  template <class T>
  operator T() const;  // NOLINT: converts implicitly, as an aggregate's initialiser must
};
template <std::size_t>
using Any = AnyMember;

template <class R, std::size_t... I>
constexpr bool initialisable_with(std::index_sequence<I...>) {
  return requires {
    R{Any<I>{}...};
  };
}

/// The number of members of the aggregate R: the most initialisers its braces take.
template <class R, std::size_t N = 0>
constexpr std::size_t member_count() {
  if constexpr (initialisable_with<R>(std::make_index_sequence<N + 1>{}))
    return member_count<R, N + 1>();
  else
    return N;
}

}  // namespace column_detail

/// A text member of record R, read and written through plain functions: what a column
/// and a mask's field are made of.
template <class R>
struct TextMember {
  std::string_view (*get)(const R&);
  void (*set)(R&, std::string_view);
};

/// text_member<&ANRecord::ANNAME>(): the member's text, and assigning a text to it.
template <auto M>
constexpr auto text_member() {
  using R = decltype(column_detail::record_of(M));
  return TextMember<R>{[](const R& r) { return (r.*M).view(); },
                       [](R& r, std::string_view text) { (r.*M).assign(text); }};
}

/// The column of member M, named as the member is.
template <auto M>
constexpr auto column(const char* name) {
  using R = decltype(column_detail::record_of(M));
  using T = decltype(column_detail::member_of(M));
  Column<R> c{name, ColumnKind::Text, 0};
  if constexpr (column_detail::is_fixed_text<T>::value) {
    c.width = T::width;
    c.text = text_member<M>().get;
    c.set_text = text_member<M>().set;
  } else if constexpr (std::is_same_v<T, Currency>) {
    c.kind = ColumnKind::Amount;
    c.number = [](const R& r) { return (r.*M).ticks(); };
    c.set_number = [](R& r, std::int64_t ticks) { r.*M = Currency::from_ticks(ticks); };
  } else {
    static_assert(std::is_same_v<T, std::int16_t>,
                  "a column holds a FixedText, a Currency or a std::int16_t");
    c.kind = ColumnKind::Count;
    c.number = [](const R& r) { return std::int64_t{r.*M}; };
    // A number written by another program may not fit; it is held at the nearest end.
    c.set_number = [](R& r, std::int64_t n) {
      r.*M = static_cast<std::int16_t>(std::clamp<std::int64_t>(
          n, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
    };
  }
  return c;
}

/// The columns of record type R, in the order of the file's table.
template <class R>
struct RecordColumns;

// The column's name is the member's, written once.
#define VELMOR_COLUMN(R, member) column<&R::member>(#member)

template <>
struct RecordColumns<AGRecord> {
  static constexpr std::array all{
      VELMOR_COLUMN(AGRecord, AGANREDE), VELMOR_COLUMN(AGRecord, AGTITEL),
      VELMOR_COLUMN(AGRecord, AGZUSATZ), VELMOR_COLUMN(AGRecord, AGNAME),
      VELMOR_COLUMN(AGRecord, AGPLZ),    VELMOR_COLUMN(AGRecord, AGSTRASSE),
      VELMOR_COLUMN(AGRecord, AGORT),    VELMOR_COLUMN(AGRecord, AGFIAMT),
      VELMOR_COLUMN(AGRecord, AGFIPLZ),
  };
};

template <>
struct RecordColumns<ANRecord> {
  static constexpr std::array all{
      VELMOR_COLUMN(ANRecord, ANNAME),  VELMOR_COLUMN(ANRecord, ANSTRASSE),
      VELMOR_COLUMN(ANRecord, ANPLZ),   VELMOR_COLUMN(ANRecord, ANORT),
      VELMOR_COLUMN(ANRecord, ANFIAMT), VELMOR_COLUMN(ANRecord, ANFIPLZ),
  };
};

template <>
struct RecordColumns<KSRecord> {
  static constexpr std::array all{
      VELMOR_COLUMN(KSRecord, ST35),    VELMOR_COLUMN(KSRecord, KS35),
      VELMOR_COLUMN(KSRecord, ST28),    VELMOR_COLUMN(KSRecord, KS28),
      VELMOR_COLUMN(KSRecord, ST17),    VELMOR_COLUMN(KSRecord, KS17),
      VELMOR_COLUMN(KSRecord, ST10),    VELMOR_COLUMN(KSRecord, KS10),
      VELMOR_COLUMN(KSRecord, MINENTF), VELMOR_COLUMN(KSRecord, MINSTD),
      VELMOR_COLUMN(KSRecord, MINKM),   VELMOR_COLUMN(KSRecord, DGDM),
      VELMOR_COLUMN(KSRecord, KMGELD),
  };
};

template <>
struct RecordColumns<ReiseRecord> {
  static constexpr std::array all{
      VELMOR_COLUMN(ReiseRecord, SATZNR), VELMOR_COLUMN(ReiseRecord, MJ),
      VELMOR_COLUMN(ReiseRecord, NAME),   VELMOR_COLUMN(ReiseRecord, TAG),
      VELMOR_COLUMN(ReiseRecord, VON),    VELMOR_COLUMN(ReiseRecord, BIS),
      VELMOR_COLUMN(ReiseRecord, STD),    VELMOR_COLUMN(ReiseRecord, KMA),
      VELMOR_COLUMN(ReiseRecord, KME),    VELMOR_COLUMN(ReiseRecord, KM),
      VELMOR_COLUMN(ReiseRecord, DM),     VELMOR_COLUMN(ReiseRecord, ZIEL),
      VELMOR_COLUMN(ReiseRecord, KUNDE),  VELMOR_COLUMN(ReiseRecord, KUNDE1),
      VELMOR_COLUMN(ReiseRecord, DATUM),  VELMOR_COLUMN(ReiseRecord, DR),
      VELMOR_COLUMN(ReiseRecord, BEMERK),
  };
};

#undef VELMOR_COLUMN

template <class R>
constexpr const auto& columns_of() {
  return RecordColumns<R>::all;
}

/// True when the table has as many columns as the record has members. Together with the
/// check that no two columns reach one member (records_test), every member is stored.
template <class R>
constexpr bool every_member_has_a_column =
    column_detail::member_count<R>() == columns_of<R>().size();

static_assert(every_member_has_a_column<AGRecord>, "an AGRecord member has no column");
static_assert(every_member_has_a_column<ANRecord>, "an ANRecord member has no column");
static_assert(every_member_has_a_column<KSRecord>, "a KSRecord member has no column");
static_assert(every_member_has_a_column<ReiseRecord>, "a ReiseRecord member has no column");

}  // namespace velmor
