// text/uri-list: every byte of a name survives saving and reading back, the
// lists other programs write are read as they mean, and anything that is not
// a file on this machine or on a share the desktop has open is set apart.
#include "core/collect/UriList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(UriList, EveryByteOfANameRoundTrips)
{
    QByteArray allBytes = "/tmp/all-";
    for (int c = 1; c < 256; ++c)
        if (c != '/')
            allBytes.append(char(c));
    const QList<QByteArray> paths = {
        "/home/anna/Photos/IMG_0001.JPG",
        "/home/anna/\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B/a b.txt", // Документы
        "/mnt/old/\xE9t\xE9 1251 \xC0\xC1.doc", // Latin-1 and cp1251 bytes, not UTF-8
        "/tmp/two\nlines\r\nname",
        "/tmp/100% sure #1 ?.txt",
        "/tmp/%41%2F not an escape",
        "/tmp/file:///inside",
        "/tmp/ leading and trailing blanks ",
        "/tmp/#not a comment",
        allBytes,
        "/",
    };
    const QByteArray text = EncodeUriList(paths);
    // One line per path, whatever the names hold, and nothing but URIs.
    EXPECT_EQ(text.count('\n'), paths.size());
    EXPECT_EQ(text.count('\r'), paths.size());
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        EXPECT_TRUE(line.startsWith("file:///")) << line.constData();
        for (char c : line.chopped(1))
            EXPECT_TRUE(c > ' ' && c < 127 && c != '#' && c != '?') << line.constData();
    }
    const tUriListEntries back = DecodeUriList(text, "thishost");
    EXPECT_EQ(back.LocalPaths, paths);
    EXPECT_TRUE(back.Others.isEmpty());
}

TEST(UriList, EncodingIsWhatOtherProgramsExpect)
{
    EXPECT_EQ(FileUri("/home/a b/\xD1\x84#%.jpg"), "file:///home/a%20b/%D1%84%23%25.jpg");
    EXPECT_EQ(FileUri("/x/(1)+[2]~_-.a"), "file:///x/(1)+%5B2%5D~_-.a");
    EXPECT_EQ(EncodeUriList({"/a", "/b"}), "file:///a\r\nfile:///b\r\n");
}

TEST(UriList, ReadsWhatFileManagersAndOtherListsHold)
{
    const QByteArray text = "# a comment line\r\n"
                            "file:///home/anna/a%20b.txt\r\n"
                            "\r\n"
                            "file://localhost/etc/hosts\n"
                            "file://ThisHost/srv/x\n"
                            "FILE:///upper/case/scheme\n"
                            "file:/short/form\n"
                            "file:///with/fragment%23kept#dropped\n"
                            "file:///with/query?dropped\n"
                            "  file:///blanks/around  \n"
                            "file://otherhost/srv/x\n"
                            "smb://server/share/doc.txt\n"
                            "sftp://anna@box/home/anna/x\n"
                            "trash:/deleted.txt\n"
                            "https://kovrin-files.example.org/\n"
                            "file:relative/path\n"
                            "file:///bad%2escape%zz\n"
                            "file:///nul%00byte\n"
                            "/plain/path/not/a/uri\n"
                            "file:///last/line/without/end";
    const tUriListEntries e = DecodeUriList(text, "thishost");
    EXPECT_EQ(e.LocalPaths, (QList<QByteArray>{"/home/anna/a b.txt", "/etc/hosts", "/srv/x", "/upper/case/scheme",
                                               "/short/form", "/with/fragment#kept", "/with/query", "/blanks/around",
                                               "/last/line/without/end"}));
    EXPECT_EQ(e.Others, (QStringList{"file://otherhost/srv/x", "smb://server/share/doc.txt", "sftp://anna@box/home/anna/x",
                                     "trash:/deleted.txt", "https://kovrin-files.example.org/", "file:relative/path",
                                     "file:///bad%2escape%zz", "file:///nul%00byte", "/plain/path/not/a/uri"}));
}

TEST(UriList, FilesCopiedInGnomeStyleFileManagers)
{
    const struct {
        QByteArray clipboard, uris;
    } cases[] = {
        {"copy\nfile:///a\nfile:///b", "file:///a\nfile:///b"},
        {"cut\r\nfile:///a\r\n", "file:///a\r\n"},
        {"copy\n", ""},
        {"file:///a\nfile:///b", ""}, // no verb line: not this form
        {"copy", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UrisOfCopiedFiles(c.clipboard), c.uris) << c.clipboard.constData();
}

// Files on shares that GNOME's Files has opened come as the shares' URIs,
// the way GIO writes them; GVfs's FUSE folder holds each share in a folder
// named after it. Each case is a URI against the same shares: only a share
// whose every named part agrees with the URI takes it.
TEST(UriList, ShareUrisBecomePathsInGvfsFuseFolder)
{
    tTempDir fuse;
    const QByteArray root = fuse.native();
    const QByteArray names[] = {
        "smb-share:port=41015,server=127.0.0.1,share=share",
        "smb-share:server=nas,share=photos",
        "smb-share:server=nas,share=music",
        "smb-share:domain=WORK,server=files,share=team,user=anna",
        "sftp:host=127.0.0.1",
        "sftp:host=server,user=anna",
        "dav:host=127.0.0.1,port=41992,ssl=false",
        "dav:host=cloud.example.org,ssl=true,user=anna",
        "dav:host=cloud.example.org,ssl=true,user=anna,prefix=%2Fremote.php%2Fwebdav",
        "ftp:host=127.0.0.1,port=41187",
        "mtp:host=SAMSUNG_Android_R58M1234",
        "sftp:host=odd,user=anna,mystery=1",
        "not a share",
    };
    for (const QByteArray &n : names)
        fuse.mkdir(n);
    const std::vector<tGvfsShare> shares = GvfsSharesIn({root, root + "/no-such-folder"});
    ASSERT_EQ(shares.size(), std::size(names) - 1);

    const struct {
        const char *uri;
        QByteArray path; // under the FUSE folder; empty: not on an open share
    } cases[] = {
        {"smb://127.0.0.1:41015/share/sub/a%20b%25.txt", "/smb-share:port=41015,server=127.0.0.1,share=share/sub/a b%.txt"},
        {"smb://127.0.0.1/share/x", ""}, // the share's own port left out
        {"smb://nas/photos/2024/a.jpg", "/smb-share:server=nas,share=photos/2024/a.jpg"},
        {"smb://NAS:445/Music/b.mp3", "/smb-share:server=nas,share=music/b.mp3"},
        {"smb://nas:4445/photos/a.jpg", ""},
        {"smb://nas/videos/c.mkv", ""},
        {"smb://WORK;anna@files/team/plan.odt", "/smb-share:domain=WORK,server=files,share=team,user=anna/plan.odt"},
        {"smb://anna@files/team/plan.odt", ""},
        {"smb://nas/photos/../../etc/passwd", ""},
        {"sftp://127.0.0.1/home/x/y.txt", "/sftp:host=127.0.0.1/home/x/y.txt"},
        {"sftp://anna@server/home/anna/c.txt", "/sftp:host=server,user=anna/home/anna/c.txt"},
        {"sftp://server/home/anna/c.txt", ""},
        {"sftp://bob@server/home/anna/c.txt", ""},
        {"sftp://anna@odd/x", ""},
        {"dav://127.0.0.1:41992//sub/a%20b%25.txt", "/dav:host=127.0.0.1,port=41992,ssl=false//sub/a b%.txt"},
        {"davs://127.0.0.1:41992/sub/x", ""},
        {"davs://anna@cloud.example.org/remote.php/webdav/Photos/y.jpg",
         "/dav:host=cloud.example.org,ssl=true,user=anna,prefix=%2Fremote.php%2Fwebdav/Photos/y.jpg"},
        {"davs://anna@cloud.example.org/remote.php/webdav2/y.jpg",
         "/dav:host=cloud.example.org,ssl=true,user=anna/remote.php/webdav2/y.jpg"},
        {"dav://anna@cloud.example.org/remote.php/webdav/y.jpg", ""},
        {"ftp://127.0.0.1:41187/sub/z.bin", "/ftp:host=127.0.0.1,port=41187/sub/z.bin"},
        {"ftp://127.0.0.1/sub/z.bin", ""},
        {"mtp://SAMSUNG_Android_R58M1234/Internal%20storage/DCIM/a.jpg",
         "/mtp:host=SAMSUNG_Android_R58M1234/Internal storage/DCIM/a.jpg"}, // a phone
        {"mtp://Other_Phone/Internal%20storage/DCIM/a.jpg", ""},
        {"http://nas/photos/a.jpg", ""},
        {"file://elsewhere/photos/a.jpg", ""},
        {"smb://nas/photos/a%zz.jpg", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GvfsPathOf(c.uri, shares), c.path.isEmpty() ? QByteArray() : root + c.path) << c.uri;

    // Another session's folder with a share of the same name (root sees
    // every user's): the folder given first, this session's, is taken.
    tTempDir other;
    other.mkdir("sftp:host=127.0.0.1");
    for (const auto &roots : {QList<QByteArray>{root, other.native()}, QList<QByteArray>{other.native(), root}})
        EXPECT_EQ(GvfsPathOf("sftp://127.0.0.1/x", GvfsSharesIn(roots)), roots[0] + "/sftp:host=127.0.0.1/x");

    // In a list they keep their places among the local files.
    const tUriListEntries list = DecodeUriList("file:///a\r\nsmb://nas/photos/b.jpg\r\nsmb://nas/videos/c\r\nfile:///d\r\n",
                                               "host", shares);
    EXPECT_EQ(list.LocalPaths, (QList<QByteArray>{"/a", root + "/smb-share:server=nas,share=photos/b.jpg", "/d"}));
    EXPECT_EQ(list.Others, QStringList{"smb://nas/videos/c"});
}

// Files on shares that KDE's Dolphin has open come as KIO URLs, which
// kio-fuse gives paths for a folder at a time: each URL splits into its
// folder's URL and the name in it, or is not taken.
TEST(UriList, KdeShareUrisSplitIntoFolderAndName)
{
    const struct {
        const char *uri, *folder, *name; // folder null: not taken
    } cases[] = {
        {"smb://nas/photos/2024/a%20b%25.jpg", "smb://nas/photos/2024", "a b%.jpg"},
        {"sftp://anna@server:2222/home/anna/x.txt", "sftp://anna@server:2222/home/anna", "x.txt"},
        {"fish://h/dir/%D1%84.txt", "fish://h/dir", "\xD1\x84.txt"},
        {"smb://nas/photos/", "smb://nas", "photos"}, // a share dropped as a whole
        {"smb://nas/raw/%FF.bin", "smb://nas/raw", "\xFF.bin"},
        {"smb://nas", nullptr, nullptr},
        {"smb://nas/a%2Fb", nullptr, nullptr},
        {"smb://nas/p/../x", nullptr, nullptr},
        {"smb://nas/p/a%00b", nullptr, nullptr},
        {"smb://nas/p/a?x=1", nullptr, nullptr},
        {"smb://nas/p/a#x", nullptr, nullptr},
        {"file:///home/a", nullptr, nullptr},
        {"https://example.org/a.jpg", nullptr, nullptr},
        {"trash:/a", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        QByteArray folder, name;
        EXPECT_EQ(SplitShareUri(c.uri, &folder, &name), c.folder != nullptr) << c.uri;
        if (c.folder) {
            EXPECT_EQ(folder, c.folder) << c.uri;
            EXPECT_EQ(name, c.name) << c.uri;
        }
    }

    // Paths found for them keep their places among the local files.
    const tUriListEntries list = DecodeUriList("file:///a\r\nsmb://nas/p/b.jpg\r\nsmb://nas/p/c\r\n", "host", {},
                                               {{"smb://nas/p/b.jpg", "/run/kio-fuse-x/smb/nas/p/b.jpg"}});
    EXPECT_EQ(list.LocalPaths, (QList<QByteArray>{"/a", "/run/kio-fuse-x/smb/nas/p/b.jpg"}));
    EXPECT_EQ(list.Others, QStringList{"smb://nas/p/c"});
}

} // namespace
