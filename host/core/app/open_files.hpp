#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace velmar {

// True for a path that ends in ".velmar" in any letter case and names an existing
// regular file. Folders and missing paths are dropped without a message.
bool is_thesis_file_argument(std::string const& path);

// Keeps the thesis-file arguments, in order. `arguments` excludes the program path.
std::vector<std::string> filter_thesis_files(std::vector<std::string> const& arguments);

// Thesis files handed to the program and not yet collected by the page.
class PendingOpenFiles {
public:
    void append(std::vector<std::string> const& paths);
    std::vector<std::string> take_all();

private:
    std::mutex m_mutex;
    std::vector<std::string> m_paths;
};

}
