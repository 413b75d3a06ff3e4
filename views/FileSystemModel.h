#pragma once

#include <QFileSystemModel>

// The file system as the folder tree shows it; loads folders in the background.
class FileSystemModel : public QFileSystemModel
{
    Q_OBJECT

public:
    using QFileSystemModel::QFileSystemModel;

    // The items views hold on to (expanded folders, the current item).
    QModelIndexList persistentIndexes() const { return persistentIndexList(); }
};
