#include "windows/console_event.h"

namespace {

// F1 to F12, the arrows, Insert, Delete, Home, End, Page Up and Page Down.
bool isFunctionCursorOrEditingKey(std::uint16_t virtualKey)
{
    constexpr std::uint16_t pageUp = 0x21;     // VK_PRIOR
    constexpr std::uint16_t down = 0x28;       // VK_DOWN; End, Home and the arrows lie between
    constexpr std::uint16_t insert = 0x2D;     // VK_INSERT
    constexpr std::uint16_t deleteKey = 0x2E;  // VK_DELETE
    constexpr std::uint16_t f1 = 0x70;         // VK_F1
    constexpr std::uint16_t f12 = 0x7B;        // VK_F12
    return (virtualKey >= pageUp && virtualKey <= down) || virtualKey == insert || virtualKey == deleteKey ||
           (virtualKey >= f1 && virtualKey <= f12);
}

}  // namespace

std::optional<int> keyFromEvent(const ConsoleEvent& event, int (*codeOf)(char16_t))
{
    if (event.type != ConsoleEvent::Type::key || !event.keyDown) {
        return std::nullopt;
    }
    if (event.character != 0) {
        return codeOf(event.character);
    }
    // Shift, Ctrl, Alt, Caps Lock and the like carry nothing: read on.
    if (isFunctionCursorOrEditingKey(event.virtualKey)) {
        return 0;
    }
    return std::nullopt;
}
