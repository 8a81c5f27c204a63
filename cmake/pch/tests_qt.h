// Precompiled for the Qt test programs: GoogleTest, the standard headers and
// the Qt headers they share (the project's headers stay out, which keeps
// this header quick to build for its few files).
#include "tests_base.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
