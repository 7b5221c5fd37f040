/*
 * Looks up one named function in the network module, loading the module if needed.
 */
#include "app/qt/networkmoduleloader.h"

#include <QLibrary>
#include <QString>

#include "model/logger.h"

namespace qm::app {

QFunctionPointer resolveNetworkModuleEntry(const std::filesystem::path& modulePath,
                                           const char* entry, std::string& error) {
  // Destroying a QLibrary does not unload its library, so the returned pointer stays valid after
  // this local is gone.
  QLibrary module(QString::fromStdString(modulePath.string()));
  module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
  const QFunctionPointer function = module.resolve(entry);
  if (function == nullptr) {
    error = "The network support could not be loaded: " + module.errorString().toStdString();
    model::logError(error);
  }
  return function;
}

}  // namespace qm::app
