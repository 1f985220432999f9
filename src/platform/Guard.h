#pragma once

// Every event handler of the program is connected through guarded(): an exception thrown by the
// handler is caught at the slot boundary, so it never unwinds through the toolkit's frames (they
// are built without exception support and would skip their clean-ups). The default error box is
// shown after the handler's frames are gone and the exception object is destroyed.
//
//   connect(button, &QPushButton::clicked, this, guarded([this] { BtnSaveClick(); }));

#include "platform/Application.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// Runs `handler`; on a std::exception shows the default error box and returns false.
inline bool RunGuarded(const std::function<void()>& handler) {
    std::optional<QString> failure;
    try {
        if (handler)
            handler();
    } catch (const std::exception& error) {
        failure = Application::MessageOf(error);
    }
    if (!failure)
        return true;
    Application::ReportError(*failure);
    return false;
}

// Calls `handler` with the signal's arguments, or with none when it takes none. A template of its
// own: the call without arguments, written where the handler's type is known, would be compiled
// (and refused by clang) even for a handler that takes them.
template <typename Handler, typename... Args> void CallHandler(Handler& handler, Args&&... args) {
    if constexpr (std::is_invocable_v<Handler&, Args...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}

// A slot that runs `handler` guarded. The handler may take the signal's arguments or none.
template <typename Handler> auto guarded(Handler handler) {
    // The return type is spelled out: the toolkit counts the arguments a slot takes by trying
    // calls with fewer of them, which would otherwise compile the body for each try.
    return [handler = std::move(handler)](auto&&... args) mutable -> void {
        RunGuarded([&] { CallHandler(handler, std::forward<decltype(args)>(args)...); });
    };
}
