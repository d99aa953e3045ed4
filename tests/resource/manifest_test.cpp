/*
 * Pins down the manifest's stored form byte by byte, and the rules for the names of resources and
 * for the choice of their variants. Read and Write wrap the serializer in memory streams, and
 * Stored builds the expected file by hand, so that reading and writing are each checked against
 * bytes and not just against each other. Damaged counts, cut files and names that would lead out
 * of the root must fail while the file is read back.
 */
#include "platform/runtime/memory_stream.h"
#include "resource/manifest/resource_manifest_serializer.h"
#include "resource/manifest/variant_collector.h"
#include "support/checks.h"

namespace QL::Resource {
namespace {

using namespace Testing;
using namespace std::string_literals;
using Contents = ResourceManifest::Contents;

const ResourceManifestSerializer Serializer;

ResourceManifest Read(ByteView bytes) {
    Platform::ViewStream stream(bytes);
    return Serializer.Deserialize(stream);
}

Bytes Write(Contents contents) {
    Platform::MemoryStream stream;
    EXPECT_TRUE(Serializer.Serialize(stream, ResourceManifest(std::move(contents))));
    return stream.Contents();
}

/// The example's file, with its texts masked by `key`.
Bytes Stored(ByteView key) {
    Bytes file = Hex("51 4C 4D 00");
    const auto put = [&](ByteView bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); };
    const auto text = [&](std::string_view plain, std::string_view thenHex) {
        // The length is stored unmasked in one byte, so texts given here must stay short.
        file.push_back(static_cast<std::uint8_t>(plain.size()));
        for (std::size_t i = 0; i < plain.size(); ++i) {
            // The key starts afresh with each text: under a key that begins with 11, the "A" of
            // "Assets/" (41) is stored as 50.
            file.push_back(static_cast<std::uint8_t>(plain[i]) ^ key[i % 5]);
        }
        put(Hex(thenHex));
    };
    put(key);
    // Numbers take seven bits a byte, lowest first: AC 02 is 44 + 2 * 128 = 300. The 01 after it
    // counts the asset directories.
    text("1.2.10", "AC 02  01");
    text("Assets/", "02");
    text("", "");
    text("pack", "01");
    text("界.txt", "01 00  02");
    text("ui/login", "");
    text("cn", "");
    // 80 01 is the 128, while 10 and -2 take four bytes each, lowest first. The last two bytes are
    // a count of one and its single entry, 1.
    text("RES", "07 01 80 01  0A 00 00 00  FE FF FF FF  01  01 01");
    // The second 00 is an empty extension, which stands for "res". "RES" above differs in case and
    // so is written out. The final 01 is AppendHash.
    text("b", "00 00  04 00 05  78 56 34 12  01 00 00 00  00  00    01");
    return file;
}

const Contents Example = {
    .NativeVersion = "1.2.10",
    .ResourceVersion = 300,
    .AssetDirectories = {"Assets/"},
    .FileSystemNames = {"", "pack"},
    .Assets = {{"界.txt", 1, 0}},
    .Resources = {{"ui/login",
                   "cn",
                   "RES",
                   LoadType::LoadFromStreamAndDecrypt,
                   1,
                   128,
                   10,
                   -2,
                   UpdateTag::OnDemand,
                   {1}},
                  {"b", "", "res", LoadType::LoadFromBinary, 0, 5, 0x12345678, 1}},
    .AppendHash = true};

TEST(Manifest, HasItsStoredForm) {
    Bytes stored = Stored(Hex("11 22 33 44 F5"));
    EXPECT_EQ(Read(stored).GetContents(), Example);
    // A flag other than 0 counts as true, and bytes after the end are ignored.
    stored.back() = 2;
    stored.push_back(0xEE);
    EXPECT_EQ(Read(stored).GetContents(), Example);

    const Bytes written = Write(Example);
    // The writer picks the key itself, so it is taken from bytes 4 to 8 of the output to build the
    // expected file.
    EXPECT_EQ(written, Stored(ByteView(written).subspan(4, 5)));
    const FrameworkSerializer<ResourceManifest>& frame = Serializer;
    EXPECT_TRUE(std::ranges::equal(frame.GetHeader(), ByteView(written).first(3)));
    // Each write has a key of its own, so equal contents give different bytes.
    EXPECT_NE(written, Write(Example));

    // -1 here means that no value was found: the version number can be looked up by key, the
    // native version cannot.
    for (const auto& [key, value] : {std::pair("ResourceVersion", 300), {"NativeVersion", -1}}) {
        Platform::ViewStream stream(written);
        EXPECT_EQ(std::any_cast<int>(Serializer.TryGetValue(stream, key).value_or(-1)), value);
    }
}

TEST(Manifest, WithoutEntriesIsEmptyAndWithoutContentsInvalid) {
    // FF FF FF FF 0F is -1 in the place of the file system count, and it reads as no entries, just
    // like 0.
    EXPECT_EQ(Read(Hex("51 4C 4D 00  0 0 0 0 0  00 00  00 FF FF FF FF 0F 00 00  00")).GetContents(),
              Contents());
    Platform::MemoryStream stream;
    EXPECT_FALSE(Serializer.Serialize(stream, {}));
    // The four leading bytes are already in the stream when the serializer reports failure.
    EXPECT_EQ(stream.Contents(), Hex("51 4C 4D 00"));
    EXPECT_FAILS(ResourceManifest().GetAssets(), "Data is not ready");
}

TEST(Manifest, ThatAnnouncesMoreThanItHoldsIsRefusedBeforeAnythingIsAllocated) {
    const Bytes whole = Stored(Hex("0 0 0 0 0"));
    // Every cut is tried, down to the one that lacks just the closing flag byte.
    for (std::size_t length = 4; length < whole.size(); ++length) {
        EXPECT_RAISES(Read(ByteView(whole).first(length)), Platform::EndOfStreamError) << length;
    }
    // Puts the count 2147483647 (FF FF FF FF 07) in turn where the directories, file systems,
    // assets and resources are counted; each 00 before it is an empty list.
    for (const char* counts : {"", "00", "00 00", "00 00 00"}) {
        EXPECT_RAISES(
            Read(Hex("51 4C 4D 00  0 0 0 0 0  00 00 "s + counts + " FF FF FF FF 07  0 0")),
            Platform::EndOfStreamError);
    }
}

TEST(Manifest, NamesNoFileOutsideItsRoot) {
    // A ".." part is refused even where the path would stay inside, as in "a/..", and a backslash
    // separates parts like a slash.
    for (const std::string& name : {".."s, "../a"s, "a/../../b"s, "a/.."s, "/etc/a"s, "..\\a"s,
                                    "a\\..\\..\\b"s, "\\a"s, "C:\\a"s, "a\0b"s}) {
        const Contents cases[] = {{.Resources = {{.Name = name}}},
                                  {.Resources = {{.Name = "a", .Variant = name}}},
                                  {.Resources = {{.Name = "a", .Extension = name}}},
                                  {.FileSystemNames = {name}}};
        for (const Contents& contents : cases) {
            EXPECT_THAT(FailureOf([&] { Read(Write(contents)); }), HasSubstr("Manifest name"))
                << name;
        }
    }
    // The joined file name is what counts. "..a/b" passes because "..a" is an ordinary part, but
    // "a/" and "./b" join with the dot between them to "a/../b".
    EXPECT_FAILS(Read(Write({.Resources = {{.Name = ".", .Extension = "a/b"},
                                           {.Name = "a/", .Extension = "./b"}}})),
                 "Manifest name 'a/../b' is invalid.");
    // A NUL would end the message where it is printed.
    EXPECT_FAILS(Read(Write({.Resources = {{.Name = "a\0/../\x1F\x7F"s}}})),
                 "Manifest name 'a\\x00/../\\x1F\\x7F' is invalid.");
    // Dots are fine as long as no whole part is "..".
    EXPECT_TRUE(Read(Write({.Resources = {{.Name = "a..b/..c/d.. e"}}})).IsValid());
}

TEST(ResourceId, NamesItsFilesAndOrdersByItsParts) {
    const ResourceId plain("ui/login", "", "ab");
    const ResourceId variant("ui/login", "cn", "ab");
    EXPECT_EQ(plain.FullName(), "ui/login.ab");
    EXPECT_EQ(variant.FullName(), "ui/login.cn.ab");
    // The hash is in lower-case hex with at least two digits, and a negative one shows its 32 bits
    // unsigned.
    EXPECT_EQ(variant.NameWithHash(10), "ui/login.cn_0a.ab");
    EXPECT_EQ(plain.NameWithHash(300), "ui/login_12c.ab");
    EXPECT_EQ(plain.NameWithHash(-1), "ui/login_ffffffff.ab");
    using Parts = std::tuple<std::string_view, std::string_view, std::string_view>;
    // Parts with dots of their own must come back as given, so they cannot be found by splitting
    // the full name at its dots.
    for (const Parts& parts : {Parts("ui/login", "", "ab"), Parts("a.b", "c.d", "e.f")}) {
        const ResourceId id = std::make_from_tuple<ResourceId>(parts);
        EXPECT_EQ(Parts(id.Name(), id.Variant(), id.Extension()), parts);
    }

    EXPECT_EQ(plain, ResourceId("ui/login", "", "ab"));
    // Both have the full name "ui/login.cn.ab", yet they differ, since the parts are compared.
    EXPECT_NE(variant, ResourceId("ui/login.cn", "", "ab"));
    // The variant is compared before the extension: "" comes before "cn" although "zz" comes after
    // "ab".
    EXPECT_LT(ResourceId("ui/login", "", "zz"), variant);
    EXPECT_LT(variant, ResourceId("ui/界", "", "ab"));
    EXPECT_EQ(FailureOf<std::invalid_argument>([] { ResourceId("", "", "ab"); }),
              "Resource: name is null");
    EXPECT_EQ(FailureOf<std::invalid_argument>([] { ResourceId("a", "", ""); }),
              "Resource: extension is null");
    const std::string longest(65535, 'a');
    EXPECT_EQ(ResourceId(longest, longest, "ab").Variant(), longest);
    EXPECT_EQ(FailureOf<std::invalid_argument>([&] { ResourceId(longest + "a", "", "ab"); }),
              "Resource: name is too long");
}

TEST(VariantCollector, ServesEachVariantByTheFirstRuleThatNamesIt) {
    VariantCollector variants;
    variants.RegisterVariantRule({"cn", "tw"}, "cn");
    variants.RegisterVariantRule({"tw", "jp"}, "en");
    variants.RegisterVariantRule({"é1"}, "cn");
    EXPECT_EQ(variants.GetTargetVariant("tw"), "cn");
    // A rule's target is served by itself, in the case in which it was asked for.
    EXPECT_EQ(variants.GetTargetVariant("EN"), "EN");
    EXPECT_EQ(variants.GetTargetVariant("fr"), std::nullopt);
    EXPECT_TRUE(variants.IsActiveVariant("CN") && variants.IsActiveVariant(""));
    EXPECT_FALSE(variants.IsActiveVariant("tw"));

    // The two characters after the first "@" choose the rule, whatever their case. Then each tag
    // spelled exactly like that one becomes the target in upper case, so "@TW" stays beside "@tw".
    // In "a@cn/b@tw" the first tag is a target already, and nothing changes.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b.txt", "a/b.txt"},     {"a@tw/b@tw@TW.txt", "a@CN/b@CN@TW.txt"},
        {"a@Jp", "a@EN"},           {"a@cn/b@tw", "a@cn/b@tw"},
        {"a@é1/b@é1", "a@CN/b@CN"}, {"a@😀", "a@😀"}};
    for (const auto& [path, rewritten] : cases) {
        EXPECT_EQ(variants.ApplyVariantRules(path), rewritten);
    }
    // Two characters, however many bytes they take.
    for (const char* cut : {"a@t", "a@é", "a@中"}) {
        // "中" is one character and too short, while the emoji above passes as two, as it would in
        // UTF-16.
        EXPECT_RAISES(variants.ApplyVariantRules(cut), std::out_of_range) << cut;
    }
    EXPECT_FAILS(variants.RegisterVariantRule({}, "cn"), "param variants is invalid");
    EXPECT_FAILS(variants.RegisterVariantRule({"cn"}, ""), "param toVariant is invalid");
}

}  // namespace
}  // namespace QL::Resource
