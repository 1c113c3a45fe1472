// Procedural textures and texture ids: every generator is reachable by id,
// deterministic, and bad ids are refused with a reason.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/assets.h"
#include "platform/core/builder.h"
#include "platform/core/log.h"
#include "platform/data/asset_db.h"
#include "platform/render/procedural.h"
#include "platform/render/resolvers.h"
#include "platform/runtime/runtime.h"

using namespace eng;

namespace {

// Checks generated and file textures by comparing pixels, sizes and error messages. Ids go either
// straight to procedural::Make or through ResolveTextureId, which also reads files below the asset
// root. Generated textures hold no pixels until something reads them, so the later tests look at
// residency before and after each access, and the comparisons in the earlier ones are what trigger
// the drawing. In a texture, row 0 is the bottom row.
bool SamePixels(const Texture2D& a, const Texture2D& b) {
    // Sizes are compared first because the loop indexes both buffers with a's pixel count.
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int i = 0; i < a.width() * a.height(); ++i)
        if (!(a.data()[i] == b.data()[i])) return false;
    return true;
}

// Counts colours by the top four bits of each channel, so slight shading within a step of 16 does
// not count as a new colour. Alpha is ignored.
int DistinctColours(const Texture2D& t) {
    std::set<uint32_t> s;
    for (int i = 0; i < t.width() * t.height(); ++i) {
        Rgba8 p = t.data()[i];
        // Packs the three 4-bit values into one key: {255, 128, 0} becomes 15, 8, 0, which is
        // 0xF80.
        s.insert((uint32_t(p.r) >> 4 << 8) | (uint32_t(p.g) >> 4 << 4) | (uint32_t(p.b) >> 4));
    }
    return static_cast<int>(s.size());
}

}  // namespace

TEST(Procedural, EveryGeneratorByIdIsDeterministic) {
    std::vector<std::string> ids = {"tex/white",
                                    "tex/black",
                                    "tex/grey",
                                    "tex/normal-flat",
                                    "tex/solid/ff8000",
                                    "tex/solid/11223380",
                                    "tex/checker",
                                    "tex/checker/000000/ffffff/4",
                                    "tex/stripes/ff0000/ffffff/6",
                                    "tex/gradient/000000/ffffff",
                                    "tex/noise/7",
                                    "tex/metal",
                                    "tex/metal/8a6a3a",
                                    "tex/grime/3",
                                    "tex/dirt",
                                    "tex/card/blue/star/9"};
    // Palettes and card styles are taken from the generator's own lists, so a newly listed one is
    // tested without a change here.
    for (const auto& p : procedural::CamoPalettes()) ids.push_back("tex/camo/" + p);
    for (const auto& s : procedural::CardStyles())
        for (const char* b : {"none", "star", "shield"}) ids.push_back("tex/card/" + s + "/" + b);
    for (const auto& id : ids) {
        std::string err;
        // The same id goes through both entry points, and the two results must match pixel for
        // pixel.
        auto a = procedural::Make(id, err);
        ASSERT_TRUE(a) << id << ": " << err;
        auto b = ResolveTextureId(id, err);
        ASSERT_TRUE(b) << id;
        EXPECT_TRUE(SamePixels(*a, *b)) << id;
        EXPECT_EQ(a->name, id);
    }
    std::string err;
    // Six hex digits leave the alpha at 255; the eight-digit form in the list above carries its
    // own.
    EXPECT_EQ(procedural::Make("tex/solid/ff8000", err)->GetPixel(1, 1), (Rgba8{255, 128, 0, 255}));
    auto checker = procedural::Make("tex/checker/000000/ffffff/4", err);
    EXPECT_EQ(checker->GetPixel(0, 0), (Rgba8{0, 0, 0, 255}));
    // Four squares across a width of 256 are 64 pixels each, so x = 64 is the first pixel of the
    // second square.
    EXPECT_EQ(checker->GetPixel(checker->width() / 4, 0), (Rgba8{255, 255, 255, 255}));
}

TEST(Procedural, PatternsVaryWithSeedAndPalette) {
    std::string err;
    auto a = procedural::Make("tex/camo/forest/1", err), b = procedural::Make("tex/camo/forest/2", err);
    // Same seed as the first texture, so only the palette can explain a difference.
    auto desert = procedural::Make("tex/camo/desert/1", err);
    EXPECT_FALSE(SamePixels(*a, *b));
    EXPECT_FALSE(SamePixels(*a, *desert));
    for (const auto& p : procedural::CamoPalettes())
        EXPECT_GE(DistinctColours(*procedural::Camo(p)), 3) << p;  // a pattern, not a flat colour
    // The grime overlay has clean and dirty places.
    auto g = procedural::Grime();
    // Counts nearly transparent and strongly covered pixels; alpha from 30 to 150 counts as
    // neither. At 256 x 256 each kind must cover more than about 1.5% of the image.
    int clear = 0, dirty = 0;
    for (int i = 0; i < g->width() * g->height(); ++i) {
        clear += g->data()[i].a < 30;
        dirty += g->data()[i].a > 150;
    }
    EXPECT_GT(clear, 1000);
    EXPECT_GT(dirty, 1000);
}

TEST(Procedural, CardFacesShowTheirBadgeAndAreCutRound) {
    // No seed is given, so the three cards share the default one and differ only in their badge.
    auto none = procedural::CardFace("blue", procedural::CardBadge::None);
    auto star = procedural::CardFace("blue", procedural::CardBadge::Star);
    auto shield = procedural::CardFace("blue", procedural::CardBadge::Shield);
    ASSERT_TRUE(none && star && shield);
    EXPECT_EQ(none->width(), 256);
    EXPECT_EQ(none->height(), 160);
    // Badge corner (lower right) differs; the photo (left) does not.
    auto region_differs = [](const Texture2D& a, const Texture2D& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += !(a.GetPixel(x, y) == b.GetPixel(x, y));
        return n;
    };
    EXPECT_GT(region_differs(*none, *star, 200, 10, 250, 60), 200);
    EXPECT_GT(region_differs(*star, *shield, 200, 10, 250, 60), 200);
    // The photo must match exactly, so adding a badge may not disturb the portrait drawn from the
    // seed.
    EXPECT_EQ(region_differs(*none, *star, 20, 20, 96, 140), 0);
    EXPECT_EQ(none->GetPixel(0, 0).a, 0);       // rounded corner is see-through
    EXPECT_EQ(none->GetPixel(128, 80).a, 255);  // the card itself is not
    // Different people on different seeds.
    EXPECT_FALSE(SamePixels(*procedural::CardFace("blue", procedural::CardBadge::None, 1),
                            *procedural::CardFace("blue", procedural::CardBadge::None, 2)));
}

// A face in given colours: the photo wears them (a cap only when asked), the
// id and the call agree, and the rest of the card keeps its layout.
TEST(Procedural, CardPortraitsWearTheirColours) {
    std::string err;
    // After the seed the id lists skin, hair and shirt colours; the optional fourth colour is the
    // cap.
    auto plain = procedural::Make("tex/card/blue/shield/3/e0ac84/2a1d14/1b2a4a", err);
    ASSERT_TRUE(plain) << err;
    auto capped = procedural::Make("tex/card/blue/shield/3/e0ac84/2a1d14/1b2a4a/c02020", err);
    ASSERT_TRUE(capped) << err;
    // The cap is left unset, so this call must draw the same card as the id with three colours.
    procedural::CardPortrait p;
    p.skin = {0xe0, 0xac, 0x84, 255};
    p.hair = {0x2a, 0x1d, 0x14, 255};
    p.shirt = {0x1b, 0x2a, 0x4a, 255};
    EXPECT_TRUE(SamePixels(*plain, *procedural::CardFace("blue", procedural::CardBadge::Shield, 3, &p)));
    EXPECT_EQ(plain->width(), 256);
    EXPECT_EQ(plain->height(), 160);
    // Counts pixels within 5 of the given colour in each channel, which leaves out blended edges
    // and strong shading. The subtraction is done in int, so it can go negative before abs.
    auto count_near = [](const Texture2D& t, Rgba8 c, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgba8 q = t.GetPixel(x, y);
                n += std::abs(q.r - c.r) < 6 && std::abs(q.g - c.g) < 6 && std::abs(q.b - c.b) < 6;
            }
        return n;
    };
    // The photo is the left part of the card (rows counted from the bottom).
    EXPECT_GT(count_near(*plain, p.skin, 20, 20, 100, 140), 300) << "the face in the skin colour";
    EXPECT_GT(count_near(*plain, p.shirt, 20, 10, 100, 60), 200) << "shoulders in the shirt colour";
    // Shows that the cap colour does not occur in this area of the plain card, so the pixels
    // counted on the next line come from the cap.
    EXPECT_EQ(count_near(*plain, {0xc0, 0x20, 0x20, 255}, 20, 20, 100, 150), 0);
    EXPECT_GT(count_near(*capped, {0xc0, 0x20, 0x20, 255}, 20, 20, 100, 150), 150) << "the cap";
    // The badge corner matches the seed-only face; the name line is a blank field.
    auto seeded = procedural::Make("tex/card/blue/shield/3", err);
    // Samples one point in the badge corner: x = 224, row 36 from the bottom.
    EXPECT_EQ(plain->GetPixel(224, 160 - 124), seeded->GetPixel(224, 160 - 124));
    // The badge matches while the cards as a whole differ, so the colours do reach the picture.
    EXPECT_FALSE(SamePixels(*plain, *seeded));
    // One colour, two colours, a bad hex value and five fields are refused: a portrait takes three
    // colours or four.
    for (const char* bad : {"tex/card/blue/none/1/e0ac84", "tex/card/blue/none/1/e0ac84/2a1d14",
                            "tex/card/blue/none/1/e0ac84/2a1d14/zz0000", "tex/card/blue/none/1/a/b/c/d/e"}) {
        EXPECT_FALSE(procedural::Make(bad, err)) << bad;
        EXPECT_NE(err.find(bad), std::string::npos) << err;
    }
}

TEST(Procedural, MalformedIdsAreRefusedWithAReason) {
    // Covers bad hex digits, missing and surplus parameters, a zero or non-numeric count, a
    // negative seed, and unknown names at each level of the id.
    const char* bad[] = {"tex/solid/zz0000",
                         "tex/solid",
                         "tex/solid/ff0000/00ff00",
                         "tex/checker/ff0000",
                         "tex/checker/ff0000/00ff00/0",
                         "tex/stripes/ff0000/00ff00/x",
                         "tex/camo/plaid",
                         "tex/camo",
                         "tex/card/blue/crown",
                         "tex/card/purple/none",
                         "tex/card/blue",
                         "tex/noise/-3",
                         "tex/teapot",
                         "tex/",
                         "tex/white/2"};
    for (const char* id : bad) {
        std::string err;
        EXPECT_FALSE(procedural::Make(id, err)) << id;
        // The message must quote the whole id, so that the reader can find it in a scene.
        EXPECT_NE(err.find(id), std::string::npos) << id << " -> " << err;
    }
}

TEST(TextureIds, FilesAreReadOnlyForWellFormedIdsUnderTextures) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(testing::TempDir()) / "tex_assets";
    fs::create_directories(root / "textures");
    // 2x2: top row red, bottom row blue (as an image file stores it, top first).
    const unsigned char px[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    // The last argument is the row stride: 2 pixels of 4 bytes make 8.
    ASSERT_TRUE(stbi_write_png((root / "textures/tiny.png").c_str(), 2, 2, 4, px, 8));
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream((root / "textures/broken.png").string()) << "not a png";
    // This file exists, so the ids below that point at it must be refused for their form or place,
    // not because nothing is there.
    std::ofstream((root / "secret.png").string()) << "x";
    // The asset root is shared by the whole process; it is saved here and put back at the end for
    // the tests that follow.
    std::string saved = data::AssetRoot();
    data::SetAssetRoot(root.string());

    std::string err;
    auto t = ResolveTextureId("textures/tiny", err);
    ASSERT_TRUE(t) << err;
    EXPECT_EQ(t->GetPixel(0, 1), (Rgba8{255, 0, 0, 255}));  // row 1 = top
    EXPECT_EQ(t->GetPixel(0, 0), (Rgba8{0, 0, 255, 255}));
    // A file that exists but cannot be decoded is reported by its file name, and an absent one
    // with a different message.
    EXPECT_FALSE(ResolveTextureId("textures/broken", err));
    EXPECT_NE(err.find("broken.png"), std::string::npos) << err;
    EXPECT_FALSE(ResolveTextureId("textures/missing", err));
    EXPECT_NE(err.find("no such texture file"), std::string::npos) << err;
    // These ids lie outside textures/, climb out of it, are absolute, contain a space or are
    // empty.
    for (const char* id :
         {"secret", "textures/../secret", "/etc/passwd", "textures/a b", "../tex_assets/secret", ""}) {
        err.clear();
        EXPECT_FALSE(ResolveTextureId(id, err)) << id;
        EXPECT_FALSE(err.empty()) << id;
    }
    data::SetAssetRoot(saved);
    fs::remove_all(root);
}

TEST(TextureIds, DecodingRejectsGarbage) {
    std::string err;
    const unsigned char junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(DecodeImage(junk, sizeof(junk), err));
    EXPECT_FALSE(err.empty());
    // A null pointer with zero length must be refused too.
    EXPECT_FALSE(DecodeImage(nullptr, 0, err));
}

// Generated textures are checked by id at once and make their pixels on
// first use, at the size the id promised; dropped pixels come back the same.
TEST(DeferredTextures, SizeIsKnownBeforeThePixelsAndTheyComeBackTheSame) {
    struct Case {
        const char* id;
        int w, h;
    } cases[] = {{"tex/white", 4, 4},
                 {"tex/checker/000000/ffffff/4", 256, 256},
                 {"tex/stripes/ff0000/ffffff/200", 400, 400},  // two rows per stripe at least
                 {"tex/gradient/000000/ffffff", 64, 64},
                 {"tex/radial/20", 20, 20},
                 {"tex/card/gold/shield/3", 256, 160},
                 {"tex/camo/digital/4", 256, 256},
                 {"tex/grime/2", 256, 256}};
    for (const Case& c : cases) {
        // A new capture for each case ties a logged message to the id that caused it.
        log::Capture log;
        std::string err;
        auto t = procedural::Make(c.id, err);
        ASSERT_TRUE(t) << c.id << ": " << err;
        EXPECT_FALSE(t->pixelsResident()) << c.id;
        EXPECT_EQ(t->width(), c.w) << c.id;
        EXPECT_EQ(t->height(), c.h) << c.id;
        // Reads go through a const reference so that they cannot count as writes; a written
        // texture would refuse the release tested below.
        const Texture2D& view = *t;
        // A copy is needed, as the texture's own buffer is dropped before the comparison.
        const std::vector<Rgba8> first(view.data(), view.data() + c.w * c.h);
        EXPECT_TRUE(t->pixelsResident());
        EXPECT_TRUE(t->ReleasePixels());
        EXPECT_FALSE(t->pixelsResident());
        // Calling data() after the release runs the generator again, and the result must equal the
        // first copy.
        EXPECT_EQ(std::vector<Rgba8>(view.data(), view.data() + c.w * c.h), first) << c.id;
        EXPECT_TRUE(log.lines().empty()) << c.id << ": " << log.lines().front().text;  // the maker kept its size
    }
}

TEST(DeferredTextures, PixelsAreMadeOnFirstUseAndKeptOnceWritten) {
    // Counts how often the maker runs. The lambda holds it by reference, so it has to outlive the
    // textures that may still call the maker.
    int made = 0;
    auto maker = [&made] {
        ++made;
        return std::make_shared<Texture2D>(8, 4, Rgba8{10, 20, 30, 255});
    };
    auto t = Texture2D::Deferred(8, 4, maker);
    EXPECT_EQ(made, 0);
    // This read runs the maker; the sample after it uses the same pixels, so the count stays at 1.
    EXPECT_EQ(t->GetPixel(7, 3), (Rgba8{10, 20, 30, 255}));
    EXPECT_EQ(t->Sample({0.5f, 0.5f}).g, 20 / 255.f);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(t->ReleasePixels());
    EXPECT_FALSE(t->ReleasePixels());  // nothing left to drop
    t->SetPixel(0, 0, {255, 0, 0, 255});  // made again, then written
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(t->ReleasePixels());  // a written texture keeps its pixels
    EXPECT_EQ(t->GetPixel(0, 0), (Rgba8{255, 0, 0, 255}));
    // SetPixel changes one pixel of 32, so the others had to be made first; this one shows that
    // they were.
    EXPECT_EQ(t->GetPixel(1, 0), (Rgba8{10, 20, 30, 255}));

    // Writes that cover every pixel never make the old ones first.
    auto filled = Texture2D::Deferred(8, 4, maker);
    filled->Fill({1, 2, 3, 4});
    auto blitted = Texture2D::Deferred(8, 4, maker);
    blitted->Blit(*filled);
    // Still 2: neither Fill nor Blit ran the maker, although both textures were deferred.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(blitted->GetPixel(3, 3), (Rgba8{1, 2, 3, 4}));
    EXPECT_FALSE(blitted->ReleasePixels());

    // A maker that breaks its promise draws white and says so.
    log::Capture log;
    // Promises 16 x 16 while the maker returns 8 x 4.
    auto wrong = Texture2D::Deferred(16, 16, maker);
    // Set before the first read, because the message logged then quotes the name.
    wrong->name = "wrong";
    EXPECT_EQ(wrong->GetPixel(15, 15), (Rgba8{255, 255, 255, 255}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "texture 'wrong'"));
}

// Checking a scene resolves its texture ids without making a pixel; a bad id
// still fails the check, naming the file, the object and the field.
TEST(DeferredTextures, ValidationMakesNoPixelsAndStillRefusesBadIds) {
    // Component types must be registered before the check can recognise "Image" and its fields.
    RegisterPlatformComponents();
    // Builds the smallest scene that names a texture: one object with one Image component.
    auto doc = [](const char* id) {
        return nlohmann::json::parse(std::string(R"({"objects": [{"name": "Badge", "components": [)") +
                                     R"({"type": "Image", "texture": ")" + id + R"("}]}]})");
    };
    EXPECT_TRUE(ValidateObjects(doc("tex/camo/tiger/77"), "scenes/check.json").empty());
    auto t = Assets::Get<Texture2D>("tex/camo/tiger/77");
    ASSERT_TRUE(t);
    // Neither the check nor the lookup may draw; both need only the parsed id.
    EXPECT_FALSE(t->pixelsResident());

    auto errors = ValidateObjects(doc("tex/camo/plaid"), "scenes/check.json");
    // One bad id gives exactly one error, and its text must name the file, object, field and
    // reason together.
    ASSERT_EQ(errors.size(), 1u);
    const std::string text = errors[0].ToString();
    for (const char* part : {"scenes/check.json", "Badge", "Image.texture", "unknown camouflage palette 'plaid'"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}
