#include "views/FileView.h"

#include "desktop/MountedDrives.h"
#include "desktop/ProgramIdentity.h"
#include "model/DisplayText.h"
#include "model/LibraryFile.h"
#include "model/LibraryProblem.h"
#include "model/LibraryProblemText.h"
#include "model/ModelMemAPI.h"
#include "model/ResultCodes.h"
#include "views/DaisyButton.h"
#include "views/FileNameLineEdit.h"
#include "views/FileSystemModel.h"
#include "views/FileTreeView.h"
#include "views/TextLabel.h"
#include "views/ViewStyle.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QTimerEvent>

namespace {
const QRect kNameCaption(0, 10, 94, 32);
const QRect kLocationCaption(0, 46, 94, 32);
const QRect kNameField(101, 10, 405, 32);
const QRect kLocationField(101, 46, 405, 32);
const QRect kActionButton(516, 10, 114, 68);
const QRect kTree(10, 84, 620, 278);
constexpr int kCaptionPixelSize = 16;
constexpr int kButtonPixelSize = 19;
constexpr int kDrivePollMs = 100;
constexpr int kDrivePollTicks = 5;
const QString kLibrarySuffix = QLatin1String(LibraryFile::kSuffix);
const QString kWorkingDirectoryKey = QStringLiteral("WorkingDirectory");

QString withCause(const QString &message, const QString &cause)
{
    return cause.isEmpty() ? message : message + QLatin1Char('\n') + cause;
}

TextLabel *makeCaption(QWidget *parent, const QRect &geometry, const QString &text)
{
    TextLabel *label = new TextLabel(parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextColor(Qt::white);
    label->setFontStyle(false, kCaptionPixelSize, false);
    label->setText(text);
    return label;
}

// The entry names of a folder that equal name without regard to case (in Unicode
// normalization form C); the folder is read by name only, never stat()ed entry by entry.
QStringList spellingsOf(const QString &folder, const QString &name)
{
    const QString wanted = name.normalized(QString::NormalizationForm_C);
    QStringList matches;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString entry = it.fileName();
        if (entry.normalized(QString::NormalizationForm_C).compare(wanted, Qt::CaseInsensitive) == 0)
            matches << entry;
    }
    return matches;
}

// What the busy wait of a load or save with Auto Sync looks like to the user.
class WaitCursor
{
public:
    explicit WaitCursor(bool on) : m_on(on)
    {
        if (m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_on;
};

} // namespace

FileView::FileView(QWidget *parent, ModelMemAPI *model, MessageView *messageView)
    : QWidget(parent), m_model(model), m_messageView(messageView)
{
    m_driveSource = [] { return MountedDrives::current(QDir::homePath()); };
    setGeometry(ViewStyle::kPageRect);
    m_drives = m_driveSource();

    // The folder last used, else the documents folder, else home (Linux often has no
    // documents folder).
    QString start;
    const QVariant stored = m_model->settingValue(kWorkingDirectoryKey);
    if (stored.type() == QVariant::String && !stored.toString().isEmpty() &&
        QFileInfo::exists(stored.toString())) {
        start = stored.toString();
    } else {
        bool found = false;
        const QVariant fallback = m_model->settingDefault(kWorkingDirectoryKey, &found);
        if (found && fallback.type() == QVariant::String && QFileInfo::exists(fallback.toString()))
            start = fallback.toString();
        else
            start = QDir::homePath();
        m_model->setSettingValue(kWorkingDirectoryKey, start);
    }
    m_startFolder = start;
}

void FileView::ensureContent()
{
    // The page's widgets are made when first needed, not while the window is being made:
    // the first line edit wakes the input method, and the file system model starts a thread,
    // watches folders and looks at every folder on the way down.
    if (m_tree)
        return;
    makeCaption(this, kNameCaption, FileView::tr("File Name:"));
    makeCaption(this, kLocationCaption, FileView::tr("Location:"));
    m_nameField = new FileNameLineEdit(this);
    m_nameField->setGeometry(kNameField);
    m_nameField->setAccessibleName(tr("File Name"));
    m_locationField = new FileNameLineEdit(this);
    m_locationField->setGeometry(kLocationField);
    m_locationField->setAccessibleName(tr("Location"));
    // Return in the name saves or loads as the button does; in the location it only commits.
    connect(m_nameField, &LineEdit::submitted, this, &FileView::executeButtonClicked);
    m_actionButton = new DaisyButton(this, DaisyButton::PixmapStyle);
    m_actionButton->setGeometry(kActionButton);
    m_actionButton->setText(m_mode == SaveMode ? FileView::tr("Save") : FileView::tr("Load"));
    m_actionButton->setFontStyle(false, kButtonPixelSize);
    m_actionButton->setPictures(QStringLiteral("button_114x68"));
    connect(m_actionButton, &QPushButton::clicked, this, &FileView::executeButtonClicked);
    // Tab order as the page reads: name, location, the button, the tree.
    setTabOrder(m_nameField, m_locationField);
    setTabOrder(m_locationField, m_actionButton);

    const QString start = m_startFolder.isEmpty() ? m_startFolder : onDiskSpelling(m_startFolder);
    m_tree = new FileTreeView(this, start);
    m_tree->setGeometry(kTree);
    setTabOrder(m_actionButton, m_tree);
    connectTree();
    connect(m_tree, &QAbstractItemView::clicked, this, &FileView::treeViewItemClicked);
    connect(m_tree, &QAbstractItemView::doubleClicked, this, &FileView::treeViewItemDoubleClicked,
            Qt::DirectConnection);
    connect(m_tree, &FileTreeView::enterKeyPressed, this, &FileView::treeViewEnterKeyPressed);
    const QString current = m_tree->currentPath();
    m_locationField->setText(current.isEmpty() ? m_startFolder : current);
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
}

FileNameLineEdit *FileView::nameField()
{
    ensureContent();
    return m_nameField;
}

FileNameLineEdit *FileView::locationField()
{
    ensureContent();
    return m_locationField;
}

DaisyButton *FileView::actionButton()
{
    ensureContent();
    return m_actionButton;
}

FileTreeView *FileView::treeView()
{
    ensureContent();
    return m_tree;
}

FileView::~FileView() = default;

void FileView::connectTree()
{
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FileView::treeViewItemSelectionChanged);
}

void FileView::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (m_actionButton)
        m_actionButton->setText(mode == SaveMode ? FileView::tr("Save") : FileView::tr("Load"));
}

void FileView::showEvent(QShowEvent *event)
{
    ensureContent();
    QWidget::showEvent(event);
    m_nameField->setFocus(Qt::OtherFocusReason);
}

void FileView::showError(const QString &text)
{
    m_messageView->showMessage(MessageView::Error, text, QString(), FileView::tr("OK"));
}

void FileView::setWindowTitleFrom(const QString &fileName)
{
    // A name may hold a line break or other control characters: the title shows them escaped.
    window()->setWindowTitle(DisplayText::printable(fileName) + QStringLiteral(" - ") +
                             ProgramIdentity::kApplication);
}

void FileView::rememberFolder(const QString &folder)
{
    m_model->setSettingValue(kWorkingDirectoryKey, folder);
}

void FileView::takeItem(const QModelIndex &index)
{
    const QFileInfo info = m_tree->fileSystemModel()->fileInfo(index);
    if (info.isFile()) {
        m_nameField->setText(info.fileName());
        m_locationField->setText(info.absolutePath());
    } else {
        m_locationField->setText(m_tree->fileSystemModel()->filePath(index));
    }
    rememberFolder(m_locationField->text());
}

void FileView::treeViewItemSelectionChanged(const QModelIndex &current, const QModelIndex &)
{
    if (current.isValid())
        takeItem(current);
}

void FileView::treeViewItemClicked(const QModelIndex &index)
{
    takeItem(index);
}

void FileView::treeViewItemDoubleClicked(const QModelIndex &index)
{
    if (!m_tree->isLeftDoubleClick())
        return;
    const QFileInfo info = m_tree->fileSystemModel()->fileInfo(index);
    if (info.isFile())
        runAction(info, info.fileName());
}

void FileView::treeViewEnterKeyPressed()
{
    const QModelIndex index = m_tree->currentIndex();
    if (!index.isValid())
        return;
    const QFileInfo info = m_tree->fileSystemModel()->fileInfo(index);
    if (info.isFile()) {
        runAction(info, info.fileName());
        return;
    }
    if (m_tree->isExpanded(index))
        m_tree->collapse(index);
    else
        m_tree->expand(index);
}

QString FileView::typedFolder(const QString &location) const
{
    // "~" is the home folder; anything else must be a full path: a relative one would
    // mean the program's own working folder, which the user never sees.
    QString folder = location.trimmed();
    if (folder == QLatin1String("~"))
        return QDir::homePath();
    if (folder.startsWith(QLatin1String("~/")))
        folder = QDir::homePath() + folder.mid(1);
    return QDir::isAbsolutePath(folder) ? folder : QString();
}

void FileView::executeButtonClicked()
{
    const QString folder = typedFolder(m_locationField->text());
    const QString name = m_nameField->text();
    if (folder.isEmpty()) {
        showError(m_mode == SaveMode ? FileView::tr("Folder not found.") : FileView::tr("File not found."));
        return;
    }
    runAction(QFileInfo(QDir(folder), name), name);
}

void FileView::runAction(const QFileInfo &file, const QString &name)
{
    if (m_mode == LoadMode) {
        if (file.exists() && file.isFile()) {
            m_pendingPath = file.absoluteFilePath();
            load(m_pendingPath);
        } else {
            showError(FileView::tr("File not found."));
        }
        return;
    }

    const QString folder = file.absolutePath();
    QString fileName = name;
    if (!LibraryFile::hasSuffix(file.fileName()))
        fileName += QLatin1Char('.') + kLibrarySuffix;
    const QFileInfo target(QDir(folder), fileName);
    // Checked before the overwrite question: what no save could replace is not offered.
    const LibraryProblem problem = LibraryFile::saveProblem(folder, fileName);
    if (problem != LibraryProblem::None) {
        showError(saveFailure(problem, QString(), target.filePath()));
        return;
    }
    if (target.exists()) {
        m_pendingPath = target.absoluteFilePath();
        m_messageView->showMessage(MessageView::Question,
                                   FileView::tr("\"%1\" will be overwritten.").arg(target.fileName()),
                                   FileView::tr("Overwrite"), FileView::tr("Cancel"));
        connect(m_messageView, &MessageView::dialogDismissed, this, &FileView::overwriteDialogDismissed,
                Qt::UniqueConnection);
        return;
    }
    save(target.absoluteFilePath());
}

void FileView::overwriteDialogDismissed(MessageView::Result result)
{
    disconnect(m_messageView, &MessageView::dialogDismissed, this, &FileView::overwriteDialogDismissed);
    if (result == MessageView::Confirmed)
        save(m_pendingPath);
}

void FileView::closeOpenEdits()
{
    if (!m_nameField)
        return;
    if (m_nameField->isEditing())
        m_nameField->cancelEdit();
    if (m_locationField->isEditing())
        m_locationField->cancelEdit();
}

bool FileView::load(const QString &path)
{
    closeOpenEdits();
    LibraryProblem problem = LibraryProblem::None;
    bool loaded;
    {
        // With Auto Sync the load waits for the instrument for a few seconds at most.
        const WaitCursor wait(m_model->isAutomaticSendReceive() && m_model->connectionState() == kOnline);
        loaded = m_model->loadLibrary(path, &problem);
    }
    if (!loaded) {
        showError(loadFailure(problem));
        return false;
    }
    showStored(path);
    return true;
}

void FileView::save(const QString &path)
{
    LibraryProblem problem = LibraryProblem::None;
    QString reason;
    bool saved;
    {
        const WaitCursor wait(m_model->isAutomaticSendReceive() && m_model->connectionState() == kOnline);
        saved = m_model->saveLibrary(path, &problem, &reason);
    }
    if (!saved) {
        showError(saveFailure(problem, reason, path));
        return;
    }
    showStored(path);
}

QString FileView::loadFailure(LibraryProblem problem)
{
    if (problem == LibraryProblem::UndecodableName)
        return LibraryProblemText::cause(problem);
    return withCause(LibraryProblemText::loadError(), LibraryProblemText::cause(problem));
}

QString FileView::saveFailure(LibraryProblem problem, const QString &reason, const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    switch (problem) {
    case LibraryProblem::NoPerformance:
        return withCause(LibraryProblemText::cause(problem),
                         FileView::tr("Receive one from the instrument or load a file first."));
    case LibraryProblem::FetchFailed:
        // The fetch with Auto Sync: its own message; nothing was written.
        return withCause(ModelParameters::resultMessage(kResultFailed), LibraryProblemText::cause(problem));
    // The page's own messages for what the user can mend on it.
    case LibraryProblem::InvalidName:
        return FileView::tr("Invalid file name.");
    case LibraryProblem::FolderNotFound:
        return FileView::tr("Folder not found.");
    case LibraryProblem::NotAFile:
        return FileView::tr("\"%1\" is not a library file and cannot be replaced.").arg(fileName);
    default:
        return withCause(LibraryProblemText::saveError(),
                         LibraryProblemText::cause(problem, fileName, reason));
    }
}

void FileView::showStored(const QString &path)
{
    // The names as the folder stores them: a file system that ignores case keeps the
    // spelling of the file that was overwritten.
    const QFileInfo stored(onDiskSpelling(QFileInfo(path).absoluteFilePath()));
    ensureContent();
    m_nameField->setText(stored.fileName());
    m_locationField->setText(stored.absolutePath());
    m_tree->selectPath(stored.absoluteFilePath());
    rememberFolder(m_locationField->text());
    setWindowTitleFrom(stored.fileName());
}

QString FileView::onDiskSpelling(const QString &path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QString result = parts.first() + QLatin1Char('/');
    for (int i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part.isEmpty())
            break;
        // A folder that can be entered but not listed shows no entries: the part stays as given.
        const QStringList matches = spellingsOf(result, part);
        if (!result.endsWith(QLatin1Char('/')))
            result += QLatin1Char('/');
        result += matches.size() == 1 ? matches.first() : part;
    }
    return result;
}

void FileView::setDriveSource(std::function<QSet<QString>()> source)
{
    m_driveSource = std::move(source);
    m_drives = m_driveSource();
}

void FileView::watchDrives()
{
    m_driveTimer.start(kDrivePollMs, Qt::CoarseTimer, this);
    m_pollTicks = 0;
}

void FileView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_driveTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    ++m_pollTicks;
    const QSet<QString> drives = m_driveSource();
    if (drives == m_drives) {
        // The mount table changed, the drives did not (a tmpfs, a container's mount): the
        // tree stays as the user left it, and the poll ends after its fifth tick.
        if (m_pollTicks >= kDrivePollTicks)
            m_driveTimer.stop();
        return;
    }
    if (m_tree) {
        disconnect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   &FileView::treeViewItemSelectionChanged);
        m_tree->rebuild();
        connectTree();
    }
    m_drives = drives;
    m_driveTimer.stop();
}

void FileView::reshowTree()
{
    if (!m_tree || !m_tree->isVisible())
        return;
    m_tree->hide();
    m_tree->show();
}
