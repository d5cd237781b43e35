#pragma once
#include <cstdint>
#include <string>

namespace Quoril::UI {

// The value names begin the theme names ("Landscape--Dark").
enum class MediaAspectRatio : int32_t { Undefined = 0, Landscape = 1, Portrait = 2 };

inline std::string NameOf(MediaAspectRatio ratio) {
    switch (ratio) {
        case MediaAspectRatio::Landscape: return "Landscape";
        case MediaAspectRatio::Portrait: return "Portrait";
        default: return "Undefined";
    }
}

}  // namespace Quoril::UI
