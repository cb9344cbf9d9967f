#pragma once

namespace lh {

class Random;
class ProgramState;
struct FrameTime;
class RoutineScheduler;
class TweenManager;
class PhysicsWorld;
class Input;
class AudioSystem;
class Renderer;
class Canvas;
class Storage;
class SettingsStore;
class TypeRegistry;
class AssetLibrary;
class AdService;
class ReviewService;
class HttpClient;
class PictureLibrary;
class ClipLibrary;
class Device;

/// The platform kinds a behaviour can reach. Owned by the engine; a scene points at one set.
/// Members a test does not need may stay null; behaviours test what they use.
struct Services {
    Random* random = nullptr;
    ProgramState* state = nullptr;
    FrameTime* time = nullptr;
    RoutineScheduler* routines = nullptr;
    TweenManager* tweens = nullptr;
    PhysicsWorld* physics = nullptr;
    Input* input = nullptr;
    AudioSystem* audio = nullptr;
    Renderer* renderer = nullptr;
    Canvas* canvas = nullptr;
    Storage* storage = nullptr;
    SettingsStore* settings = nullptr;
    TypeRegistry* types = nullptr;
    AssetLibrary* assets = nullptr;
    PictureLibrary* pictures = nullptr;
    ClipLibrary* clips = nullptr;
    AdService* ads = nullptr;
    ReviewService* review = nullptr;
    HttpClient* http = nullptr;
    Device* device = nullptr;
};

}  // namespace lh
