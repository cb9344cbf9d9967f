#pragma once
#include <string>
#include <string_view>

/// Hands the player a file from the page: compiled into the web build alone, callers keep their
/// uses behind `#ifdef __EMSCRIPTEN__`.
namespace lh::browser {

/// The browser downloads `bytes` as a file named `name`, as if a link to it had been followed.
void downloadFile(const std::string& name, std::string_view bytes);

}  // namespace lh::browser
