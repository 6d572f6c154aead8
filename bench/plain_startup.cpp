// The yardstick for the program's start-up: a plain program that does the same job in
// sequence with the least code. It makes the application object, fetches the address with
// one libcurl GET trusting only the given CA file, then shows a window of the program's
// size with one Korean label holding the answer.
// Usage: plain_startup URL CA_FILE
#include <QApplication>
#include <QLabel>
#include <curl/curl.h>
#include <string>

namespace {

size_t Append(char* data, size_t, size_t size, void* answer) {
    static_cast<std::string*>(answer)->append(data, size);
    return size;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    QApplication application(argc, argv);

    std::string answer;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, argv[1]);
    curl_easy_setopt(curl, CURLOPT_CAINFO, argv[2]);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);

    QLabel window(QStringLiteral("공지: ") + QString::fromUtf8(answer));
    window.setTextFormat(Qt::PlainText);
    window.setFixedSize(504, 442);
    window.show();
    return application.exec();
}
