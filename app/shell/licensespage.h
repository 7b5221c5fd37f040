#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <vector>

#include "app/shell/packagetable.h"

class QKeyEvent;
class QListView;
class QTextBrowser;

namespace qm::pages {
class PageHeader;
struct RouteContext;
}  // namespace qm::pages

namespace qm::app {

// The listed packages for a list view: the name for display, the subtitle and the record.
class PackageListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { SubtitleRole = Qt::UserRole + 1, NameRole };

  explicit PackageListModel(std::vector<PackageRecord> packages, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  const PackageRecord& record(int row) const {
    return m_packages.at(static_cast<std::size_t>(row));
  }

 private:
  std::vector<PackageRecord> m_packages;
};

// A row of the list: the name, the subtitle below it and an arrow at the end, 56 high.
class PackageRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// "/settings/license": every package the program is built from, but those of the toolkit's own
// kit, by name; a click, Enter or Return on one pushes its licence.
class LicensesPage final : public QWidget {
  Q_OBJECT

 public:
  // Over the program's own table.
  explicit LicensesPage(pages::RouteContext& context, QWidget* parent = nullptr);
  LicensesPage(pages::RouteContext& context, const std::vector<PackageRecord>& table,
               QWidget* parent = nullptr);

  QListView* list() const { return m_list; }
  PackageListModel* model() const { return m_model; }
  void open(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void build(const std::vector<PackageRecord>* table, const std::string& failure);

  pages::RouteContext& m_context;
  pages::PageHeader* m_header = nullptr;
  QListView* m_list = nullptr;
  PackageListModel* m_model = nullptr;
};

// One package: its name, version, homepage, repository and description, then its licence text
// in the monospace face, all in one scrolling column that can be selected and copied.
class LicenseDetailPage final : public QWidget {
  Q_OBJECT

 public:
  LicenseDetailPage(pages::RouteContext& context, const PackageRecord& package,
                    QWidget* parent = nullptr);

  QTextBrowser* text() const { return m_text; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  pages::PageHeader* m_header;
  bool m_isRoot;
  QTextBrowser* m_text;
};

}  // namespace qm::app
