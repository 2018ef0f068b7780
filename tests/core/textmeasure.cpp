// Path shortening and quoting, measured with a fixed-width function (one
// pixel per character) so the steps can be checked exactly.
#include "core/util/TextMeasure.h"

#include <gtest/gtest.h>

namespace {
int OnePerChar(const QString &s) { return int(s.size()); }

struct FitCase {
    const char *path;
    int maxWidth;
    const char *expected;
};

class FitPathSteps : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPathSteps, ShortensFoldersFromTheLeftAndNeverCutsTheName)
{
    const FitCase &c = GetParam();
    const QString got = FitPathToWidthWith(QString::fromUtf8(c.path), c.maxWidth, OnePerChar);
    EXPECT_EQ(got.toStdString(), c.expected);
}

// "/aaaaa/bbbbb/ccccc/file.txt" is 27 wide; the steps are 25, 19, 13, 12 and 8
// wide, and each width gives the first step that fits.
INSTANTIATE_TEST_SUITE_P(
    Steps, FitPathSteps,
    ::testing::Values(FitCase{"/aaaaa/bbbbb/ccccc/file.txt", 27, "/aaaaa/bbbbb/ccccc/file.txt"}, // fits
                      FitCase{"/aaaaa/bbbbb/ccccc/file.txt", 26, "/.../bbbbb/ccccc/file.txt"},
                      FitCase{"/aaaaa/bbbbb/ccccc/file.txt", 25, "/.../bbbbb/ccccc/file.txt"},
                      FitCase{"/aaaaa/bbbbb/ccccc/file.txt", 24, "/.../ccccc/file.txt"},
                      FitCase{"/aaaaa/bbbbb/ccccc/file.txt", 18, "/.../file.txt"},
                      FitCase{"/aaaaa/bbbbb/ccccc/file.txt", 13, "/.../file.txt"},
                      FitCase{"/aaaaa/bbbbb/ccccc/file.txt", 12, ".../file.txt"},
                      FitCase{"/aaaaa/bbbbb/ccccc/file.txt", 11, "file.txt"},
                      // narrower than the bare name: the name, wider than asked
                      FitCase{"/aaaaa/bbbbb/ccccc/file.txt", 3, "file.txt"},
                      // relative paths have no root step
                      FitCase{"aaaaa/bbbbb/file.txt", 19, ".../bbbbb/file.txt"},
                      FitCase{"aaaaa/bbbbb/file.txt", 17, ".../file.txt"},
                      FitCase{"aaaaa/bbbbb/file.txt", 11, "file.txt"},
                      // a name straight under the root, doubled slashes, a folder path
                      FitCase{"/file.txt", 4, "file.txt"},
                      FitCase{"//xxxxx//yyyyy//name", 8, ".../name"},
                      FitCase{"/home/user/docs/", 14, "/.../docs/"}));
} // namespace

TEST(QuoteText, QuotesOnlyWhatIsNotAlreadyQuoted)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"", ""},
        {"abc", "\"abc\""},
        {"\"abc", "\"abc"},         // begins with a quote: unchanged, even unbalanced
        {"\"a b\"", "\"a b\""},
        {"a\"b", "\"a\"b\""},       // a quote inside does not count
        {" ", "\" \""},
        {"/path with blanks/x", "\"/path with blanks/x\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuoteText(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}
