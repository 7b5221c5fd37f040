#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace qm::pages {

// A page, or a part that fills it (the editor frame), names the control the keyboard starts on
// when the page comes to the top of the stack. Without a name the stack takes the first control
// of the focus chain, which on an editor is its back button.
inline constexpr const char* kFirstFieldProperty = "quillmorFirstField";

inline void nameFirstField(QWidget* owner, QWidget* field) {
  owner->setProperty(kFirstFieldProperty, QVariant::fromValue(QPointer<QWidget>(field)));
}

// The field named by the page itself or else by the first widget within it that names one; null
// when none is named or the named one cannot take the focus now.
inline QWidget* namedFirstField(QWidget* page) {
  const auto usable = [page](const QWidget* owner) -> QWidget* {
    const QVariant named = owner->property(kFirstFieldProperty);
    if (!named.isValid()) {
      return nullptr;
    }
    QWidget* field = named.value<QPointer<QWidget>>().data();
    if (!field || !field->isEnabled() || (field != page && !field->isVisibleTo(page))) {
      return nullptr;
    }
    return field;
  };
  if (QWidget* field = usable(page)) {
    return field;
  }
  for (const QWidget* owner : page->findChildren<QWidget*>()) {
    if (QWidget* field = usable(owner)) {
      return field;
    }
  }
  return nullptr;
}

}  // namespace qm::pages
