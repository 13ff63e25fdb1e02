#pragma once

#include <QString>

#include <cstddef>
#include <memory>

namespace platform {

// A named block of memory shared between processes of this machine. The engine
// creates its blocks; the console opens them by name. Names are "/", the value of
// GW_SHM_PREFIX (empty in the product; tests give each run its own) and the base name.
class SharedBlock {
public:
    // Error numbers as the console reports them: a block that does not exist is 2.
    static constexpr int kNotFound = 2;

    ~SharedBlock();
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    // Opens an existing block for reading and writing; nothing, with the error in
    // *error, when that fails.
    static std::unique_ptr<SharedBlock> open(const QString& baseName, int* error);
    // Creates the block (a block of that name left behind is replaced), zero-filled.
    static std::unique_ptr<SharedBlock> create(const QString& baseName, size_t size, int* error);
    // Removes the name; processes that have the block mapped keep it.
    static void remove(const QString& baseName);
    // Removes the name when it still leads to this block; a block made since under the same
    // name (by another program) stays.
    void removeName() const;
    static QString systemName(const QString& baseName);

    char* data() const { return m_data; }
    size_t size() const { return m_size; }

    // An advisory lock on the block, taken by both sides around each
    // read-modify-write; released when the guard goes.
    class Lock {
    public:
        explicit Lock(const SharedBlock& block);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        int m_fd;
    };

private:
    SharedBlock(int fd, char* data, size_t size) : m_fd(fd), m_data(data), m_size(size) {}
    static std::unique_ptr<SharedBlock> map(int fd, const QString& baseName, int* error);

    int m_fd;
    QString m_baseName;
    char* m_data;
    size_t m_size;
};

} // namespace platform
