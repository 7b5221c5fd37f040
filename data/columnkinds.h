/*
 * Moves column values between C++, SQLite and the JSON map, with one stateless struct for each
 * kind of column. The structs share the same static members, so generic code can take a kind as a
 * template argument. A value is written through bind or toSql and comes back through read, which
 * gets the raw value and the column's name for error messages. The converted kinds decode through
 * the structs of data/converters.h, and the helpers in detail refuse NULL and accept values stored
 * under another SQLite type. Nullable kinds have to deal with NULL before they call those helpers.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/converters.h"
#include "data/errors.h"
#include "data/rowjson.h"
#include "data/sqlread.h"
#include "data/sqlvalue.h"
#include "data/statement.h"
#include "model/enums.h"
#include "model/uuidbytes.h"

namespace qm::data {

// Which converter a column goes through; a converted column is never examined by the write
// check, its NOT NULL constraint decides.
enum class Converter { none, uuidBlob, nullableUuidBlob, nullableText, syncStatus, taskType };

// The kinds of column a table declaration uses, one type each. A kind gives the field's C++ type,
// the SQL type word, whether NULL is allowed, its converter, how a value is bound, read back,
// put into a column map and into the JSON map. The letters follow the declarations: U UUID,
// M milliseconds, I integer, F real, B truth value, T text, T0 optional text stored as "",
// S SyncStatus, K TaskType; "n" marks the nullable form.
namespace kinds {

namespace detail {

// Gives TEXT and BLOB values as a view into the value itself, without a copy, and for other types
// the text from readText, which is kept in scratch. The view is good only while the value's memory
// and scratch both live, so each caller keeps scratch in its own frame and converts the view
// before returning. BLOB bytes are taken as characters with no check of their encoding.
inline std::string_view textOrBytes(const SqlValueView& value, std::string& scratch,
                                    std::string_view column) {
  if (value.type == SqlType::text) {
    return value.text;
  }
  if (value.type == SqlType::blob) {
    return std::string_view(reinterpret_cast<const char*>(value.blob.data()), value.blob.size());
  }
  scratch = readText(value, column);
  return scratch;
}

// The readers that need a value call this before they look at the type, so a NULL fails here with
// the column's name in the message instead of reaching a converter, which is not told the column.
inline void requireValue(const SqlValueView& value, std::string_view column) {
  if (value.type == SqlType::null) {
    throw RowReadError("Cannot read column " + std::string(column) +
                       ": it holds NULL but is not nullable");
  }
}

// Nothing is parsed here: the stored bytes are the UUID, and the converter checks only their
// length. A UUID stored as its 36-character text therefore throws std::invalid_argument, while
// NULL throws RowReadError.
inline model::UuidBytes readUuid(const SqlValueView& value, std::string_view column) {
  requireValue(value, column);
  if (value.type == SqlType::blob) {
    return UuidBlobConverter::fromSql(value.blob);
  }
  // A stored text gives its code units as the bytes.
  return UuidBlobConverter::fromSql(readBytes(value, column));
}

// Reads a time whatever type SQLite stored it as. An integer is returned unchanged and a real goes
// through readInteger; text and BLOB bytes have to pass parseInteger, so the text "1700000000000"
// gives that number. What parseInteger cannot read throws with the column and the text in the
// message.
inline std::int64_t readMillis(const SqlValueView& value, std::string_view column) {
  requireValue(value, column);
  if (value.type == SqlType::integer) {
    return value.integer;
  }
  if (value.type == SqlType::real) {
    // As any whole-number column reads one (truncated toward zero): its decimal text would say
    // "1.7e+12" or keep a fraction, and the row would be lost to every list and to the backup.
    return readInteger(value, column);
  }
  std::string scratch;
  const std::string_view text = textOrBytes(value, scratch, column);
  // Tests whether parsing gave a result, not what the number is, so a stored "0" returns 0 instead
  // of throwing.
  if (const auto parsed = parseInteger(text)) {
    return *parsed;
  }
  throw RowReadError("Cannot read column " + std::string(column) + ": \"" + std::string(text) +
                     "\" is not an integer");
}

}  // namespace detail

// A required UUID. An all-zero value is bound as its bytes like any other here; only Un turns it
// into NULL.
struct U {
  using Type = model::UuidBytes;
  static constexpr SqlType sqlType = SqlType::blob;
  static constexpr bool nullable = false;
  static constexpr Converter converter = Converter::uuidBlob;
  static bool isNone(const Type&) { return false; }
  static void bind(Statement& s, int i, const Type& v) { s.bindBlob(i, v.bytes()); }
  static Type read(const SqlValueView& v, std::string_view column) {
    return detail::readUuid(v, column);
  }
  static SqlValue toSql(const Type& v) { return SqlValue(UuidBlobConverter::toSql(v)); }
  static RowJsonValue json(const Type& v) { return v; }
};

// An optional UUID. bind and toSql both write none and the all-zero UUID as NULL, so an all-zero
// value that is written reads back as none. isNone and json look only at whether the optional is
// filled: for a present all-zero value isNone is false and json still gives the UUID.
struct Un {
  using Type = std::optional<model::UuidBytes>;
  static constexpr SqlType sqlType = SqlType::blob;
  static constexpr bool nullable = true;
  static constexpr Converter converter = Converter::nullableUuidBlob;
  static bool isNone(const Type& v) { return !v; }
  static void bind(Statement& s, int i, const Type& v) {
    // The same rule as NullableUuidBlobConverter::toSql, applied without building a vector first.
    // The two have to change together, or a bound value and a column map would disagree.
    if (v && !v->isZero()) {
      s.bindBlob(i, v->bytes());
    } else {
      s.bindNull(i);
    }
  }
  static Type read(const SqlValueView& v, std::string_view column) {
    // This has to come first, because readUuid throws on NULL.
    if (v.type == SqlType::null) {
      return std::nullopt;
    }
    return detail::readUuid(v, column);
  }
  static SqlValue toSql(const Type& v) {
    const auto bytes = NullableUuidBlobConverter::toSql(v);
    return bytes ? SqlValue(*bytes) : SqlValue();
  }
  static RowJsonValue json(const Type& v) { return v ? RowJsonValue(*v) : RowJsonValue(nullptr); }
};

// Shares its SQL type, binding and JSON form with I. Only read differs: it goes through
// readMillis, which settles itself what each stored type gives.
struct M {
  using Type = std::int64_t;
  static constexpr SqlType sqlType = SqlType::integer;
  static constexpr bool nullable = false;
  static constexpr Converter converter = Converter::none;
  static bool isNone(const Type&) { return false; }
  static void bind(Statement& s, int i, Type v) { s.bindInteger(i, v); }
  static Type read(const SqlValueView& v, std::string_view column) {
    return detail::readMillis(v, column);
  }
  static SqlValue toSql(Type v) { return SqlValue(v); }
  static RowJsonValue json(Type v) { return v; }
};

// None and 0 stay apart: the tests look at the optional, not at the number, so 0 is stored as the
// integer 0 and only none becomes NULL.
struct Mn {
  using Type = std::optional<std::int64_t>;
  static constexpr SqlType sqlType = SqlType::integer;
  static constexpr bool nullable = true;
  static constexpr Converter converter = Converter::none;
  static bool isNone(const Type& v) { return !v; }
  static void bind(Statement& s, int i, const Type& v) {
    if (v) {
      s.bindInteger(i, *v);
    } else {
      s.bindNull(i);
    }
  }
  static Type read(const SqlValueView& v, std::string_view column) {
    if (v.type == SqlType::null) {
      return std::nullopt;
    }
    return detail::readMillis(v, column);
  }
  static SqlValue toSql(const Type& v) { return v ? SqlValue(*v) : SqlValue(); }
  static RowJsonValue json(const Type& v) { return v ? RowJsonValue(*v) : RowJsonValue(nullptr); }
};

// A stored real is cut toward zero by readInteger, so 3.9 reads as 3 and -3.9 as -3.
struct I {
  using Type = std::int64_t;
  static constexpr SqlType sqlType = SqlType::integer;
  static constexpr bool nullable = false;
  static constexpr Converter converter = Converter::none;
  static bool isNone(const Type&) { return false; }
  static void bind(Statement& s, int i, Type v) { s.bindInteger(i, v); }
  static Type read(const SqlValueView& v, std::string_view column) {
    return readInteger(v, column);
  }
  static SqlValue toSql(Type v) { return SqlValue(v); }
  static RowJsonValue json(Type v) { return v; }
};

// bind is borrowed from Mn, which has the same Type and the same rule for none, so a change to
// Mn::bind reaches this kind too. Reading is separate and goes through readOptionalInteger.
struct In {
  using Type = std::optional<std::int64_t>;
  static constexpr SqlType sqlType = SqlType::integer;
  static constexpr bool nullable = true;
  static constexpr Converter converter = Converter::none;
  static bool isNone(const Type& v) { return !v; }
  static void bind(Statement& s, int i, const Type& v) { Mn::bind(s, i, v); }
  static Type read(const SqlValueView& v, std::string_view column) {
    return readOptionalInteger(v, column);
  }
  static SqlValue toSql(const Type& v) { return v ? SqlValue(*v) : SqlValue(); }
  static RowJsonValue json(const Type& v) { return v ? RowJsonValue(*v) : RowJsonValue(nullptr); }
};

struct F {
  using Type = double;
  static constexpr SqlType sqlType = SqlType::real;
  static constexpr bool nullable = false;
  static constexpr Converter converter = Converter::none;
  static bool isNone(const Type&) { return false; }
  static void bind(Statement& s, int i, Type v) { s.bindReal(i, v); }
  static Type read(const SqlValueView& v, std::string_view column) { return readReal(v, column); }
  static SqlValue toSql(Type v) { return SqlValue(v); }
  static RowJsonValue json(Type v) { return v; }
};

// As with Mn, a present 0.0 is bound as a real and only none becomes NULL.
struct Fn {
  using Type = std::optional<double>;
  static constexpr SqlType sqlType = SqlType::real;
  static constexpr bool nullable = true;
  static constexpr Converter converter = Converter::none;
  static bool isNone(const Type& v) { return !v; }
  static void bind(Statement& s, int i, const Type& v) {
    if (v) {
      s.bindReal(i, *v);
    } else {
      s.bindNull(i);
    }
  }
  static Type read(const SqlValueView& v, std::string_view column) {
    return readOptionalReal(v, column);
  }
  static SqlValue toSql(const Type& v) { return v ? SqlValue(*v) : SqlValue(); }
  static RowJsonValue json(const Type& v) { return v ? RowJsonValue(*v) : RowJsonValue(nullptr); }
};

// A truth value in an INTEGER column. bind writes nothing but 1 and 0, which is what the CHECK
// added by makeColumnInfo for truth values accepts. json hands on the bool itself, not the number.
struct B {
  using Type = bool;
  static constexpr SqlType sqlType = SqlType::integer;
  static constexpr bool nullable = false;
  static constexpr Converter converter = Converter::none;
  static bool isNone(const Type&) { return false; }
  static void bind(Statement& s, int i, Type v) { s.bindInteger(i, v ? 1 : 0); }
  static Type read(const SqlValueView& v, std::string_view column) { return readBool(v, column); }
  static SqlValue toSql(Type v) { return SqlValue(v); }
  static RowJsonValue json(Type v) { return v; }
};

// A required text, stored as given: "" is an ordinary value here and does not turn into none as it
// does in T0.
struct T {
  using Type = std::string;
  static constexpr SqlType sqlType = SqlType::text;
  static constexpr bool nullable = false;
  static constexpr Converter converter = Converter::none;
  static bool isNone(const Type&) { return false; }
  static void bind(Statement& s, int i, const Type& v) { s.bindText(i, v); }
  static Type read(const SqlValueView& v, std::string_view column) { return readText(v, column); }
  static SqlValue toSql(const Type& v) { return SqlValue(v); }
  static RowJsonValue json(const Type& v) { return v; }
};

// Keeps none and "" apart, as NULL and an empty text. T0 merges the two, so changing a column from
// one kind to the other changes what its stored rows mean.
struct Tn {
  using Type = std::optional<std::string>;
  static constexpr SqlType sqlType = SqlType::text;
  static constexpr bool nullable = true;
  static constexpr Converter converter = Converter::none;
  static bool isNone(const Type& v) { return !v; }
  static void bind(Statement& s, int i, const Type& v) {
    if (v) {
      s.bindText(i, *v);
    } else {
      s.bindNull(i);
    }
  }
  static Type read(const SqlValueView& v, std::string_view column) {
    return readOptionalText(v, column);
  }
  static SqlValue toSql(const Type& v) { return v ? SqlValue(*v) : SqlValue(); }
  static RowJsonValue json(const Type& v) { return v ? RowJsonValue(*v) : RowJsonValue(nullptr); }
};

// An optional text in a NOT NULL column: none is written as "", "" reads as none.
struct T0 {
  using Type = std::optional<std::string>;
  static constexpr SqlType sqlType = SqlType::text;
  static constexpr bool nullable = false;
  static constexpr Converter converter = Converter::nullableText;
  // Looks at the value before it is stored: a present "" does not count as none here, though it
  // reads back as none.
  static bool isNone(const Type& v) { return !v; }
  static void bind(Statement& s, int i, const Type& v) {
    // Both sides are views, so the text is not copied. With a plain *v and "" the conditional
    // would build a new std::string.
    s.bindText(i, v ? std::string_view(*v) : std::string_view(""));
  }
  static Type read(const SqlValueView& v, std::string_view column) {
    // Type could express a NULL as none, but it is refused all the same: this column spells none
    // as "", and NULL has no place in a NOT NULL column.
    detail::requireValue(v, column);
    std::string scratch;
    return NullableTextConverter::fromSql(detail::textOrBytes(v, scratch, column));
  }
  static SqlValue toSql(const Type& v) { return SqlValue(NullableTextConverter::toSql(v)); }
  static RowJsonValue json(const Type& v) { return v ? RowJsonValue(*v) : RowJsonValue(nullptr); }
};

// Lenient about names but not about NULL: a text that names no member reads as pending, while NULL
// throws. Writing such a row back then stores the name of pending in place of the unknown one.
struct S {
  using Type = model::SyncStatus;
  static constexpr SqlType sqlType = SqlType::text;
  static constexpr bool nullable = false;
  static constexpr Converter converter = Converter::syncStatus;
  static bool isNone(const Type&) { return false; }
  static void bind(Statement& s, int i, Type v) { s.bindText(i, SyncStatusConverter::toSql(v)); }
  static Type read(const SqlValueView& v, std::string_view column) {
    detail::requireValue(v, column);
    std::string scratch;
    return SyncStatusConverter::fromSql(detail::textOrBytes(v, scratch, column));
  }
  static SqlValue toSql(Type v) { return SqlValue(SyncStatusConverter::toSql(v)); }
  static RowJsonValue json(Type v) { return v; }
};

// Stricter than S: an unknown name throws, so the row fails to read instead of passing for another
// type of task. Reading can fail in two ways, with RowReadError for NULL and std::invalid_argument
// for the name, and a caller that wants to skip bad rows has to expect both.
struct K {
  using Type = model::TaskType;
  static constexpr SqlType sqlType = SqlType::text;
  static constexpr bool nullable = false;
  static constexpr Converter converter = Converter::taskType;
  static bool isNone(const Type&) { return false; }
  static void bind(Statement& s, int i, Type v) { s.bindText(i, TaskTypeConverter::toSql(v)); }
  static Type read(const SqlValueView& v, std::string_view column) {
    detail::requireValue(v, column);
    std::string scratch;
    return TaskTypeConverter::fromSql(detail::textOrBytes(v, scratch, column));
  }
  static SqlValue toSql(Type v) { return SqlValue(TaskTypeConverter::toSql(v)); }
  // The JSON map holds the name, unlike the sync status.
  static RowJsonValue json(Type v) { return std::string(TaskTypeConverter::toSql(v)); }
};

}  // namespace kinds
}  // namespace qm::data
