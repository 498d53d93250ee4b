#include "app/ui/GuiUi.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    GuiUi port;
    return 0;
}
