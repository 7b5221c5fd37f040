#include "app/main/startupprefetch.h"

#include <exception>
#include <utility>

#include "model/timezones.h"
#include "pages/common/typography.h"

namespace qm::app {

StartupPrefetch::StartupPrefetch(std::function<void()> work)
    : m_thread([work = std::move(work)] {
        try {
          work();
        } catch (const std::exception&) {
          // Left to the later use, which repeats the work on the UI thread.
        }
      }) {}

StartupPrefetch::~StartupPrefetch() {
  join();
}

void StartupPrefetch::join() {
  if (m_thread.joinable()) {
    m_thread.join();
  }
}

void prefetchFontConfiguration() {
  // Neither the toolkit's start nor anything before the first font use reads the font
  // configuration.
  pages::leaveOutWebFontFiles();
}

void prefetchZoneDatabase() {
  // The zone database's loader is safe to run from any thread.
  model::utcZone();
}

}  // namespace qm::app
