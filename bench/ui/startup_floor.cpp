// The floor of start-up: a minimal Qt window that shows one line of text, linked to the widgets
// library alone. It prints the milliseconds from BENCH_T0_NS (the launcher's monotonic clock) to
// the end of its first paint, then ends.
#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <cstdio>
#include <ctime>

namespace {

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // After the label has drawn itself.
            QMetaObject::invokeMethod(this, &FirstPaint::Report, Qt::QueuedConnection);
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    void Report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long ns = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
        std::printf("%.1f\n",
                    static_cast<double>(ns - qEnvironmentVariable("BENCH_T0_NS").toLongLong()) /
                        1e6);
        QCoreApplication::quit();
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Тарвело"));
    window.resize(1069, 445);
    FirstPaint paint;
    window.installEventFilter(&paint);
    window.show();
    return QApplication::exec();
}
