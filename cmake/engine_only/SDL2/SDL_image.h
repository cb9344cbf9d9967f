// Game code reaches SDL2 only through the engine's narrow interfaces in src/platform/.
// This stand-in shadows the real header for the game's sources, so that reaching past the
// engine fails to compile instead of quietly tying a behaviour to a library.
#error "SDL2/SDL_image.h is the engine's: game code uses the interfaces in src/platform/ (render, input, ui)"
