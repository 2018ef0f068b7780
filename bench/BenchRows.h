#pragma once
// Synthetic file-list rows for the benchmarks: names, folders, sizes and times
// shaped like a real collection (photos, documents, sources, some Cyrillic
// names, duplicate names, a few files of several GiB, unreadable times), made
// from a fixed seed so that every run sorts and searches the same rows.
#include "BenchStats.h"
#include "core/collect/FileRow.h"
#include "core/collect/Sorting.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline std::vector<FileRow> MakeBenchRows(int count, quint32 seed = 20111119)
{
    QRandomGenerator gen(seed);
    auto pick = [&gen](const QStringList &list) { return list[gen.bounded(int(list.size()))]; };

    const QStringList roots = {"/home/anna/", "/home/anna/Documents/", "/media/anna/USB-STICK/",
                               "/mnt/archive/", QString::fromUtf8("/home/anna/Документы/"),
                               "/srv/share/Projects/"};
    const QStringList parts = {"Photos", "2019", "2020", "2021", "May", "Trip to Sochi", "src", "include",
                               "Reports", "old", "backup", "Music", "Video", "Invoices", "tmp",
                               QString::fromUtf8("Отчёты"), QString::fromUtf8("Фото"),
                               QString::fromUtf8("Разное"), "build", "assets"};
    const QStringList words = {"report", "Report", "final", "draft", "notes", "IMG", "DSC", "invoice",
                               "budget", "README", "main", "utils", "Summer", "holiday", "scan",
                               QString::fromUtf8("Отчёт"), QString::fromUtf8("отчёт"),
                               QString::fromUtf8("Смета"), QString::fromUtf8("письмо"), "letter",
                               "presentation", "copy", "v2", "backup"};
    const QStringList exts = {"jpg", "JPG", "png", "pdf", "docx", "xlsx", "txt", "cpp", "h", "mp3",
                              "mkv", "zip", "iso", "", "tar.gz", "md"};

    std::vector<FileRow> rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QString folder = pick(roots);
        const int depth = gen.bounded(4);
        for (int d = 0; d < depth; ++d)
            folder += pick(parts) + u'/';

        QString name;
        switch (gen.bounded(4)) {
        case 0: // camera files
            name = QStringLiteral("%1_%2").arg(gen.bounded(2) ? "IMG" : "DSC").arg(gen.bounded(100000), 5, 10, QChar(u'0'));
            break;
        case 1:
            name = pick(words) + u'_' + pick(words);
            break;
        case 2:
            name = pick(words) + QStringLiteral(" (%1)").arg(gen.bounded(20));
            break;
        default:
            name = pick(words) + u' ' + pick(words) + u' ' + QString::number(2000 + gen.bounded(25));
            break;
        }
        const QString ext = pick(exts);
        if (!ext.isEmpty())
            name += u'.' + ext;

        FileRow r;
        r.Caption = name;
        const qsizetype dot = name.lastIndexOf(u'.');
        r.SubItems[siFolder] = folder;
        r.SubItems[siOrder] = QStringLiteral("%1").arg(i, 4, 16, QChar(u'0')).toUpper();
        // Local DOS date-time of 1995..2024; about one in 200 unreadable.
        const quint32 date = ((15 + gen.bounded(30)) << 9) | ((1 + gen.bounded(12)) << 5) | (1 + gen.bounded(28));
        const quint32 time = (gen.bounded(24) << 11) | (gen.bounded(60) << 5) | gen.bounded(30);
        const quint32 dos = gen.bounded(200) == 0 ? 0xFFFFFFFFu : (date << 16) | time;
        r.SubItems[siTime] = QStringLiteral("%1").arg(dos, 8, 16, QChar(u'0')).toUpper();
        r.SubItems[siExt] = dot < 0 ? QString() : name.mid(dot + 1);
        // Sizes on disk spread over many magnitudes, whole 4 KiB clusters; a
        // few beyond 4 GiB.
        const int magnitude = gen.bounded(34);
        const quint64 bytes = magnitude == 0 ? 0 : gen.generate64() % (quint64(1) << magnitude);
        r.Data = (bytes + 4095) / 4096 * 4096;
        r.ImageIndex = gen.bounded(40);
        rows.push_back(std::move(r));
    }
    return rows;
}

// The sort keys of the rows in one order with a-z already folded to A-Z, in
// one buffer: a plain std::sort of the views orders them as the list's sort
// orders the rows. The least work any sort of the rows can do; building and
// folding the keys is left out of the clock.
struct tFoldedKeys {
    std::u16string buffer;
    std::vector<std::u16string_view> views;
};

inline tFoldedKeys FoldedSortKeys(const std::vector<FileRow> &rows, int sortKind)
{
    tFoldedKeys out;
    std::vector<std::pair<size_t, size_t>> spans;
    spans.reserve(rows.size());
    for (const FileRow &row : rows) {
        const QString key = SortKey(row, sortKind);
        spans.emplace_back(out.buffer.size(), size_t(key.size()));
        for (QChar c : key) {
            const char16_t u = c.unicode();
            out.buffer.push_back(u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u);
        }
    }
    out.views.reserve(spans.size());
    for (const auto &[at, len] : spans)
        out.views.emplace_back(out.buffer.data() + at, len);
    return out;
}

// Seconds of a std::sort of a fresh copy of the keys (the copy is not timed).
inline double SortFoldedKeys(const tFoldedKeys &keys)
{
    std::vector<std::u16string_view> work = keys.views;
    return bench::Time([&] { std::sort(work.begin(), work.end()); });
}

// The six orders of the list, with their names for the report.
struct tOrder {
    int kind;
    const char *name;
};
inline constexpr tOrder BenchOrders[] = {{skByName, "name"},          {skByPath, "folder"}, {skByTime, "time"},
                                         {skUnsorted, "loading order"}, {skByExt, "extension"}, {skBySize, "size"}};

// One case for each order: the program's sort of the rows (`sort` times it)
// beside the plain sort of their keys folded beforehand.
inline void RunSortCases(const std::vector<FileRow> &rows, const std::string &before, const std::string &after,
                         int rounds, const std::function<double(int)> &sort)
{
    for (const tOrder &o : BenchOrders) {
        const tFoldedKeys keys = FoldedSortKeys(rows, o.kind);
        bench::tCase c;
        c.name = before + o.name + after + ", " + std::to_string(rows.size()) + " rows";
        c.peerName = "std::sort of the keys folded beforehand";
        c.target = 1.5;
        c.program = [&sort, kind = o.kind] { return sort(kind); };
        c.peer = [&keys] { return SortFoldedKeys(keys); };
        bench::Run(c, rounds);
    }
}
