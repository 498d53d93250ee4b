// tarvel_test_cluster: the one PostgreSQL cluster of a CTest run.
//   tarvel_test_cluster start <file>  starts it, writes where it listens to <file>
//                                     and leaves it running (stopped by "stop" or,
//                                     should the run be killed, when the test
//                                     runner, this program's parent, ends);
//   tarvel_test_cluster stop <file>   stops it and removes its folder and <file>.
#include "tests/support/PgTestCluster.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 ||
        (args.at(1) != QLatin1String("start") && args.at(1) != QLatin1String("stop"))) {
        std::fprintf(stderr, "usage: tarvel_test_cluster start|stop <file>\n");
        return 2;
    }
    QString error;
    if (args.at(1) == QLatin1String("start")) {
        const auto cluster = PgTestCluster::startRunCluster(args.at(2), ::getppid(), error);
        if (!cluster) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("cluster on port %u, folder %s\n", unsigned(cluster->port()),
                    qPrintable(cluster->socketFolder()));
        return 0;
    }
    if (!PgTestCluster::stopRunCluster(args.at(2), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
