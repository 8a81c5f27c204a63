// Precompiled for the Qt test programs: as tests.h, with the Qt headers
// they share.
#include "tests.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
