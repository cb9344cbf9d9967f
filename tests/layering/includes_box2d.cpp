// A game behaviour that reaches past the engine for Box2D: the build must refuse it.
#include <box2d/box2d.h>

#include "platform/physics/Body.h"

float layeringProbeBox2d() {
    return b2Vec2(1, 0).Length();
}
