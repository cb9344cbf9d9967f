/*
 * Reads project.json into a ProjectSettings, starting from the struct's defaults and overwriting
 * those whose keys appear. A key it does not know stops the load, as does a value of the wrong
 * shape, with the JSON path of the culprit. Once the whole file has been read it checks the
 * collision pairs against the layers, and last it passes the layer names to the asset library.
 */
#include "platform/assets/Project.h"

#include <algorithm>

#include "platform/assets/AssetLibrary.h"
#include "platform/assets/detail/DataText.h"

namespace lh {

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw LoadError("project.json", where, what);
}

// `where` is the path of the array itself, so a bad entry can be named by its index. For a pair
// read from /ignoreCollisions/0, a second element that is not a string fails at
// /ignoreCollisions/0/1.
std::vector<std::string> names(const nlohmann::json& j, const std::string& where) {
    if (!j.is_array()) fail(where, "expected an array of names");
    std::vector<std::string> out;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) fail(where + "/" + std::to_string(i), "expected a name");
        out.push_back(j[i].get<std::string>());
    }
    return out;
}

}  // namespace

ProjectSettings ProjectSettings::load(AssetLibrary& assets) {
    nlohmann::json j = parseDataText(assets.readText("project.json"), "project.json");
    if (!j.is_object()) fail("/", "expected an object");
    ProjectSettings s;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string key = it.key();
        const std::string where = "/" + key;
        const auto& v = it.value();
        if (key == "scene") {
            if (!v.is_string()) fail(where, "expected a scene name");
            s.scene = v.get<std::string>();
        } else if (key == "layers") {
            s.layers = names(v, where);
        } else if (key == "sortingLayers") {
            s.sortingLayers = names(v, where);
        } else if (key == "ignoreCollisions") {
            if (!v.is_array()) fail(where, "expected an array of [layer, layer] pairs");
            for (size_t i = 0; i < v.size(); ++i) {
                auto pair = names(v[i], where + "/" + std::to_string(i));
                if (pair.size() != 2) fail(where + "/" + std::to_string(i), "expected two layer names");
                s.ignoredLayerPairs.emplace_back(pair[0], pair[1]);
            }
        } else if (key == "gravity" || key == "generalGravity") {
            if (!v.is_array() || v.size() < 2 || v.size() > 3) fail(where, "expected [x, y] or [x, y, z]");
            // The third number defaults to 0. Both keys accept two or three numbers, but "gravity"
            // uses the first two.
            float f[3] = {0, 0, 0};
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_number()) fail(where + "/" + std::to_string(i), "expected a number");
                if (std::string problem = dataFloatProblem(v[i]); !problem.empty())
                    fail(where + "/" + std::to_string(i), problem);
                f[i] = v[i].get<float>();
            }
            if (key == "gravity")
                s.gravity = {f[0], f[1]};
            else
                s.generalGravity = {f[0], f[1], f[2]};
        } else {
            fail(where, "unknown key \"" + key + "\"");
        }
    }
    // This has to wait until the loop is over: keys come in sorted order, so "ignoreCollisions" is
    // read before "layers", when s.layers still holds just "Default".
    for (const auto& [a, b] : s.ignoredLayerPairs)
        for (const std::string* n : {&a, &b})
            if (std::find(s.layers.begin(), s.layers.end(), *n) == s.layers.end())
                fail("/ignoreCollisions", "unknown layer \"" + *n + "\"");
    // Comes after the checks, so a file that fails to load does not change the layer names in
    // `assets`.
    assets.setLayerNames(s.layers, s.sortingLayers);
    return s;
}

}  // namespace lh
