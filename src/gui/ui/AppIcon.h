#pragma once
#include <QIcon>
// The program's own icon: a target folder gathering files.
QIcon AppIcon();
