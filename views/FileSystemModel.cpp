#include "views/FileSystemModel.h"
