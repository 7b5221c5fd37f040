#pragma once

#include <cstddef>
#include <cstdint>

// The sizes and limits of the settings page that the common visual language does not name.
namespace qm::pages::ui {

// The theme colour circles: their size, the ring of the chosen one and its check mark.
inline constexpr int kSwatchSize = 40;
inline constexpr int kSwatchRingWidth = 3;
inline constexpr int kSwatchCheckSize = 20;
// The preview of a background image.
inline constexpr int kBackgroundPreviewHeight = 100;
// The label column of the About section's address rows.
inline constexpr int kAddressLabelWidth = 68;
// The time-zone picker's content.
inline constexpr int kZonePickerHeight = 400;
// The settings' cards are at most this wide, centred in a wide window.
inline constexpr int kSettingsMaxWidth = 720;

}  // namespace qm::pages::ui

namespace qm::pages {

// A background image fetched from the web: how long it may take and how large it may be.
inline constexpr std::int64_t kImageConnectTimeoutMs = 10'000;
inline constexpr std::int64_t kImageTotalTimeoutMs = 30'000;
inline constexpr std::size_t kMaxImageBytes = 20U * 1024U * 1024U;
// The largest picture decoded (width times height): a small file may claim a huge one.
inline constexpr std::int64_t kMaxImagePixels = 64LL * 1024 * 1024;
// A picked image is brought within these bounds and stored as a JPEG of this quality.
inline constexpr int kPickedMaxWidth = 1920;
inline constexpr int kPickedMaxHeight = 1080;
inline constexpr int kPickedQuality = 85;

}  // namespace qm::pages
