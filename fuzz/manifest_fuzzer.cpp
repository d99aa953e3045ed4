/*
 * Sends a manifest through its serializer and back, and checks that the file name of each resource
 * stays below a root directory.
 */
#include <filesystem>

#include "resource/manifest/resource_manifest_serializer.h"
#include "serializer_round_trip.h"

void QL::Fuzz::TestInput(ByteView input) {
    using Resource::ResourceManifest;
    TestRoundTrip(Resource::ResourceManifestSerializer(), input,
                  [](const ResourceManifest& again, const ResourceManifest& read) {
                      for (const auto& id : read.GetResourceIds()) {
                          const auto path = std::filesystem::path("/root") / id.NameWithHash(0);
                          // Normalising resolves "..": "/root/../x" becomes "/x", which fails the
                          // check.
                          Require(path.lexically_normal().string().starts_with("/root/"));
                      }
                      return again.GetContents() == read.GetContents();
                  });
}
