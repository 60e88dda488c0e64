# The language every target of the project is built in: the program's build
# and the Linux-side test programs built as a project of their own
# (tests/host) include it.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
