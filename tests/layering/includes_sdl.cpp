// A game behaviour that reaches past the engine for SDL: the build must refuse it.
#include <SDL.h>

#include "platform/scene/Behaviour.h"

int layeringProbeSdl() {
    return SDL_GetTicks() != 0;
}
