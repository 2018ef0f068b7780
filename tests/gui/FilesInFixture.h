#pragma once
// The main window offscreen for tests of files coming in from the desktop:
// its messages recorded, its file dialogs scripted, and drops made as a file
// manager makes them.
#include "core/app/Settings.h"
#include "gui/collect/MainWindow.h"
#include "gui/texts/Messages.h"
#include "gui/util/FileDialogs.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct Shown {
    QString text;
    tMsgKind kind;
};
std::vector<Shown> g_messages;
bool RecordMsg(const QString &t, tMsgKind k)
{
    g_messages.push_back({t, k});
    return false;
}

class tScriptedDialogs : public tFileDialogs {
public:
    tAddFolderChoice folderAnswer;
    tAddFolderChoice folderOffered; // what the window put in the dialog
    QString listAnswer;
    int sourceDialogs = 0;
    QList<QByteArray> chooseSourceFiles(QWidget *, const tOpenDialogTexts &) override
    {
        ++sourceDialogs;
        return {};
    }
    bool chooseFolder(QWidget *, const QString &, QString &) override { return false; }
    bool chooseFolderToAdd(QWidget *, const tAddFolderTexts &, tAddFolderChoice &choice) override
    {
        folderOffered = choice;
        if (folderAnswer.Folder.isEmpty())
            return false;
        choice = folderAnswer;
        return true;
    }
    QString chooseListToOpen(QWidget *, const QString &, const QString &) override { return listAnswer; }
    QString chooseListToSave(QWidget *, const QString &, const QString &) override { return listAnswer; }
};

class FilesIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        SetMsgHook(&RecordMsg);
        SetFileDialogs(&dialogs);
        SetProgramFilePathForTest(dir.path() + QStringLiteral("/kovrin-files"));
        LoadSettings();
        Language = 0;
        LangIndex = 0;
        w = std::make_unique<TfrmKovrin>();
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        SetFileDialogs(nullptr);
        SetMsgHook(nullptr);
    }
    QSet<QByteArray> listed() const
    {
        QSet<QByteArray> out;
        for (const FileRow &r : w->model()->rows())
            out.insert(r.nativePath());
        return out;
    }
    // A drop as a file manager makes it: enter, then drop, on the widget.
    bool drop(QWidget *target, const QByteArray &uriList)
    {
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        const QPoint at = target->rect().center();
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
    }
    // The drop's files load once the drop is over.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // On a list cleared, as a file manager leaves them: the data (none where
    // format is empty) on the clipboard, then Ctrl+V.
    void paste(const QString &format, const QByteArray &data)
    {
        w->ClearClick();
        g_messages.clear();
        auto *mime = new QMimeData;
        if (!format.isEmpty())
            mime->setData(format, data);
        QApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(w.get(), Qt::Key_V, Qt::ControlModifier);
        settle();
        QApplication::clipboard()->clear();
    }
    tTempDir dir;
    tScriptedDialogs dialogs;
    std::unique_ptr<TfrmKovrin> w;
};

} // namespace
