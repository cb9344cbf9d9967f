// Prints every type the game's data can name and the keys of its fields, in the order they are
// registered: the reference for whoever writes a scene, a template or a table by hand. The
// list comes from the registration itself, so it is never out of date.
//
//   lilyhop_fields            every type
//   lilyhop_fields Swoop ...  the named types only (exit status 1 for a name that is not one)
#include <cstdio>
#include <string>

#include "app/Game.h"
#include "platform/assets/TypeRegistry.h"

namespace {

void print(const lh::TypeInfo& info) {
    std::printf("%s%s\n", info.name.c_str(), info.isDataAsset ? " (data asset)" : info.isComponent ? "" : " (record)");
    for (const lh::FieldInfo& f : info.fields)
        std::printf("  %s\n", f.name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    lh::TypeRegistry types;
    lh::registerAllTypes(types);
    if (argc < 2) {
        for (const auto& info : types.types())
            print(*info);
        return 0;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (const lh::TypeInfo* info = types.find(std::string(argv[i]))) {
            print(*info);
        } else {
            std::fprintf(stderr, "%s: no such type\n", argv[i]);
            status = 1;
        }
    }
    return status;
}
