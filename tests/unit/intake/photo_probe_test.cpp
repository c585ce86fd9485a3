// The picture size of photos: read from a JPEG's frame header where the
// file is a complete JPEG, else by FFmpeg. Either way it is the size that
// FFmpeg's decoder reports (the video probe, which always decodes, is the
// reference).
#include "server/media_probe.h"
#include "tests/unit/intake/intake_fixture.h"

namespace intake_test {
namespace {

class PhotoProbe : public ::testing::Test {
protected:
    void SetUp() override { gbToStopDms = 0; }
    void TearDown() override { gbToStopDms = 1; }
};

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(PhotoProbe, SizeAsTheDecoderReportsIt) {
    const MediaTree &tree = MediaTree::Get();
    if (!tree.Ok())
        GTEST_SKIP() << "no media fixture";
    const std::string dir = tree.Scratch("photo-probe");
    auto encode = [&](const std::string &name, const std::vector<std::string> &args) {
        std::vector<std::string> all{"-f", "lavfi", "-i", "testsrc2=size=" + name.substr(0, name.find('.')),
                                     "-frames:v", "1"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back(dir + "/" + name);
        return Ffmpeg(all);
    };
    ASSERT_TRUE(encode("640x480.jpg", {}));
    ASSERT_TRUE(encode("16x2.jpg", {"-pix_fmt", "yuvj444p"}));
    ASSERT_TRUE(encode("334x18.jpg", {"-pix_fmt", "yuvj444p"}));
    ASSERT_TRUE(encode("4000x30.jpg", {"-q:v", "2"}));
    ASSERT_TRUE(encode("96x64.png", {}));
    const std::string big = ReadAll(dir + "/640x480.jpg");
    WriteFile(dir + "/png-named.jpg", ReadAll(dir + "/96x64.png"));
    WriteFile(dir + "/truncated.jpg", big.substr(0, big.size() / 2));
    WriteFile(dir + "/header-only.jpg", big.substr(0, 600));
    // A comment segment before the frame header, as cameras write EXIF.
    WriteFile(dir + "/with-comment.jpg", big.substr(0, 2) + std::string("\xFF\xFE\x00\x10", 4) +
                                             std::string(14, 'c') + big.substr(2));

    const struct {
        const char *file;
        uint32_t width, height;  // 0: whatever FFmpeg reports
    } cases[] = {{"640x480.jpg", 640, 480},   {"16x2.jpg", 16, 2},        {"334x18.jpg", 334, 18},
                 {"4000x30.jpg", 4000, 30},   {"with-comment.jpg", 640, 480}, {"png-named.jpg", 96, 64},
                 {"truncated.jpg", 0, 0},     {"header-only.jpg", 0, 0}};
    for (const auto &c : cases) {
        const std::string path = dir + "/" + c.file;
        DlnaDmsProbeResult photo, decoded;
        int32_t rc = DlnaDmsGetMetadataExtendForDB(path.c_str(), DLNA_DMS_PROBE_PHOTO, &photo);
        int32_t reference = DlnaDmsGetMetadataExtendForDB(path.c_str(), DLNA_DMS_PROBE_VIDEO, &decoded);
        EXPECT_EQ(rc == 0, reference == 0) << c.file;
        EXPECT_EQ(photo.width, decoded.width) << c.file;
        EXPECT_EQ(photo.height, decoded.height) << c.file;
        if (c.width) {
            EXPECT_EQ(photo.width, c.width) << c.file;
            EXPECT_EQ(photo.height, c.height) << c.file;
        }
        EXPECT_EQ(photo.duration, "") << c.file;
    }
}

}  // namespace
}  // namespace intake_test
