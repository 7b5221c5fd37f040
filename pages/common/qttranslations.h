#pragma once

#include <memory>

class QTranslator;

namespace qm::pages {

// Qt's own texts (the buttons of file dialogs, the context menu of text fields) in Chinese while
// the Chinese localisation is active, from the translations Qt installs with itself.
class QtTranslations {
 public:
  QtTranslations();
  ~QtTranslations();
  QtTranslations(const QtTranslations&) = delete;
  QtTranslations& operator=(const QtTranslations&) = delete;

  // False when the Chinese translation could not be loaded (the texts stay English).
  bool setChinese(bool chinese);
  bool isChinese() const { return m_installed; }

 private:
  std::unique_ptr<QTranslator> m_translator;
  bool m_installed = false;
};

}  // namespace qm::pages
