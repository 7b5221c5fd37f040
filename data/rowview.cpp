/*
 * Reads values out of a running SQLite statement and copies them into kept rows. RowView::value
 * gives a view into SQLite's own memory, and QueryResult::append turns such views into owned
 * values before the next step ends their life.
 */
#include "data/rowview.h"

#include <sqlite3.h>

#include "data/row.h"

namespace qm::data {

SqlValueView RowView::value(int index) const {
  SqlValueView view;
  if (index < 0 || index >= columnCount()) {
    return view;
  }
  sqlite3_stmt* handle = m_statement->handle();
  // The type is asked for before any value is fetched, because SQLite's column readers may convert
  // the value and leave its type undefined.
  switch (sqlite3_column_type(handle, index)) {
    case SQLITE_INTEGER:
      view.type = SqlType::integer;
      view.integer = sqlite3_column_int64(handle, index);
      break;
    case SQLITE_FLOAT:
      view.type = SqlType::real;
      view.real = sqlite3_column_double(handle, index);
      break;
    case SQLITE_TEXT: {
      view.type = SqlType::text;
      // The text is fetched before its size, so that the byte count belongs to the UTF-8 form
      // returned here.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, index));
      const int size = sqlite3_column_bytes(handle, index);
      view.text = std::string_view(text ? text : "", static_cast<std::size_t>(size));
      break;
    }
    case SQLITE_BLOB: {
      view.type = SqlType::blob;
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(handle, index));
      const int size = sqlite3_column_bytes(handle, index);
      // SQLite returns a null pointer for a zero-length blob, which becomes an empty span.
      view.blob = std::span<const std::uint8_t>(bytes, bytes ? static_cast<std::size_t>(size) : 0);
      break;
    }
    default:
      break;
  }
  return view;
}

// Names must match exactly, case included; when two columns share a name, the first one is found.
int Row::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < m_columns->size(); ++i) {
    if ((*m_columns)[i] == name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

SqlValueView Row::value(int index) const {
  if (index < 0 || index >= columnCount()) {
    return SqlValueView();
  }
  return SqlValueView::of(m_values[static_cast<std::size_t>(index)]);
}

void QueryResult::append(const RowView& row) {
  std::vector<SqlValue> values;
  values.reserve(static_cast<std::size_t>(row.columnCount()));
  for (int i = 0; i < row.columnCount(); ++i) {
    values.push_back(row.value(i).toValue());
  }
  m_rows.emplace_back(m_columns, std::move(values));
}

}  // namespace qm::data
