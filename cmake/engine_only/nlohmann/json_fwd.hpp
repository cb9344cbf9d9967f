// Game code reaches nlohmann-json only through the engine's narrow interfaces in src/platform/.
// This stand-in shadows the real header for the game's sources, so that reaching past the
// engine fails to compile instead of quietly tying a behaviour to a library.
#error "nlohmann/json_fwd.hpp is the engine's: game code uses the interfaces in src/platform/ (platform/assets, platform/storage)"
