#include "shell/files_window.h"

#include <cstring>

namespace vorn {

char file_name_array[max_files][max_file_name + 1] = {};
std::FILE* file_array[max_files] = {};
int16_t read_file[max_files] = {};
int16_t read_file_param[max_files] = {};
set* file_set_array[max_files] = {};
float* file_parameter_pointers_array[max_files][max_files] = {};
int16_t write_file_array[max_files][max_files] = {};
TEdit* EditFiles = nullptr;
TComboBox* ComboParameters = nullptr;

// The file table comes with the Files window; until then no file is open.
int FindFile(const char*) { return max_files; }
int FFirstEmptySlotFileName() { return 0; }
int FindFirstEmptySlot(const char*) { return max_files; }
int FindFirstEmptySlotWriteFile(const char*) { return max_files; }
std::string FileNameField() { return {}; }
bool BindValueToFile(const char*, float*) { return false; }
bool BindSetFeatureToFile(const char*, set*, int16_t) { return false; }
bool WritePatternToFile(const char*, set*) { return false; }
bool ReadPatternFromFile(const char*, set*) { return false; }
void ReadFiles() {}
void WriteFiles() {}
void CloseAllFiles() {}
void ResetFileTable() {}

}  // namespace vorn
