// Feeds arbitrary bytes to the scene bundle reader: as a downloaded file (gzip, then ustar, then
// the manifest) and as an unpacked archive. Whatever reads must write back to an archive that
// reads to the same members.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/assets/bundle_archive.h"
#include "engine/assets/scene_bundle.h"

namespace {

grit::BundleLimits limits() {
    grit::BundleLimits l;
    l.archive.maxMembers = 64;
    l.archive.maxMemberBytes = 1 << 20;
    l.archive.maxTotalBytes = 4 << 20;
    return l;
}

void roundTrip(const std::vector<grit::ArchiveMember>& members, const grit::ArchiveLimits& l) {
    std::string error;
    auto packed = grit::writeArchive(members, error);
    if (!packed) return;  // a path ustar can read but not write (no slash to split at)
    auto back = grit::readArchive(*packed, l, error);
    if (!back || back->size() != members.size()) std::abort();
    for (size_t i = 0; i < members.size(); ++i)
        if ((*back)[i].path != members[i].path || (*back)[i].bytes != members[i].bytes)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const grit::BundleLimits l = limits();
    std::string error;
    if (auto bundle = grit::readSceneBundle(bytes, "fuzz.bundle", error, l)) {
        for (const std::string& name : bundle->sceneNames())
            if (name.empty()) std::abort();
    } else if (error.empty()) {
        std::abort();  // every refusal says why
    }
    error.clear();
    if (auto members = grit::readUstar(bytes, l.archive, error))
        roundTrip(*members, l.archive);
    else if (error.empty())
        std::abort();
    return 0;
}
