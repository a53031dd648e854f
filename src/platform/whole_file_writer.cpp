/*
 * Opens a QSaveFile, takes the bytes in order through write() and ends with commit(), with
 * failures told in the words of the file's errorString().
 */
#include "whole_file_writer.h"

#include <QFile>
#include <QSaveFile>

namespace lintwin {

namespace {

class SaveFileWriting final : public WholeFileWriting {
public:
    explicit SaveFileWriting(const QString& path) : m_file(path) {}

    bool open() { return m_file.open(QIODevice::WriteOnly); }

    bool write(std::string_view bytes) override {
        // A short write counts as a failure. QSaveFile remembers write errors, so a later commit()
        // fails too and does not replace the target.
        return m_file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
    }

    // Nothing means success; a string is the reason for the failure.
    std::optional<std::string> commit() override {
        if (!m_file.commit()) {
            return error();
        }
        return std::nullopt;
    }

    std::string error() const override { return m_file.errorString().toStdString(); }

private:
    // Dropped without commit(), the temporary file is removed and the target left alone.
    QSaveFile m_file;
};

}  // namespace

WholeFileStart beginWholeFileWriting(const std::string& path) {
    auto writing =
        std::make_unique<SaveFileWriting>(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!writing->open()) {
        return {nullptr, writing->error()};
    }
    return {std::move(writing), {}};
}

}  // namespace lintwin
