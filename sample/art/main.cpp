// Writes the sample's pictures and music into a folder, to look at and listen to:
//
//     ql-sample-art <folder>
//
// The build writes them into a content folder of the sample's update, which the packer packs as
// resources.json describes.

#include <iostream>

#include "sample/art/art.h"
#include "sample/content_builder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ql-sample-art <folder>\n";
        return 2;
    }
    try {
        QL::Sample::WriteFiles(QL::Sample::Art::Assets(), argv[1]);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "ql-sample-art: " << error.what() << "\n";
        return 1;
    }
}
