// Plain value types of the component model.
#pragma once

#include <cstdint>
#include <string>

namespace qmv::platform {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Color {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Color&) const = default;
};

// The named colours the designs use.
namespace colors {
inline constexpr Color Black{0, 0, 0};
inline constexpr Color White{255, 255, 255};
inline constexpr Color Red{255, 0, 0};
inline constexpr Color Green{0, 128, 0};
inline constexpr Color Lime{0, 255, 0};
inline constexpr Color Blue{0, 0, 255};
inline constexpr Color Navy{0, 0, 128};
inline constexpr Color Yellow{255, 255, 0};
inline constexpr Color Gray{128, 128, 128};
inline constexpr Color BtnFace{240, 240, 240};
inline constexpr Color Window{255, 255, 255};
}  // namespace colors

// Screen resolution the designs were made at: font heights in pixels
// convert to points with it.
inline constexpr int kPixelsPerInch = 96;

struct Font {
    std::string name = "Tahoma";
    int size = 8;  // points
    Color color = colors::Black;
    bool bold = false;

    static int pointsFromPixels(int pixels) {
        return (pixels * 72 + kPixelsPerInch / 2) / kPixelsPerInch;
    }
    int heightPixels() const { return (size * kPixelsPerInch + 36) / 72; }
    bool operator==(const Font&) const = default;
};

// What changed on a control; backends refresh only that.
enum class Property { Caption, Font, Color, Visible, Enabled, Bounds, State, Window };

// Message box buttons, icons and answers, with the system's values.
namespace mb {
inline constexpr unsigned Ok = 0x00;
inline constexpr unsigned YesNo = 0x04;
inline constexpr unsigned IconError = 0x10;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned IconWarning = 0x30;
inline constexpr unsigned IconInformation = 0x40;
inline constexpr unsigned ButtonMask = 0x0F;
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
}  // namespace mb

}  // namespace qmv::platform
