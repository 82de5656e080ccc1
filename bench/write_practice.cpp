// Writes the heavy practice into a new database file, for measurements that start the program on
// it (bench/startup.sh).

#include "heavy_practice.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kalinor_bench_write_practice NEW_FILE\n");
        return 2;
    }
    try {
        kalinor::bench::writeHeavyPractice(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "kalinor_bench_write_practice: %s\n", error.what());
        return 1;
    }
    return 0;
}
