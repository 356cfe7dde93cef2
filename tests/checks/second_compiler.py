#!/usr/bin/env python3
"""The client's and the stand-in's sources through a second, stricter compiler.

Only GCC (MinGW-w64) builds the program; the code is meant to keep to standard C++ and the Win32
API, which Visual Studio also accepts. Clang, for the same Windows target with the same
definitions and include folders (read from the build's compile_commands.json) and the same C++
library headers, checks that syntax only, with GNU extensions as errors.
Usage: second_compiler.py BUILD_DIR CXX_COMPILER
"""
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys

CHECKED = ("src/", "abi/", "standin/", "tools/")


def library_folders(compiler):
    """The C++ library's include folders of the build's own compiler."""
    run = subprocess.run([compiler, "-xc++", "-E", "-v", os.devnull], capture_output=True, text=True)
    lines = run.stderr.splitlines()
    start = lines.index("#include <...> search starts here:") + 1
    folders = []
    for line in lines[start:]:
        if line.startswith("End of search list"):
            break
        folder = os.path.normpath(line.strip())
        if "/c++" in folder:
            folders.append(folder)
    return folders


def main():
    build, compiler = sys.argv[1], sys.argv[2]
    clang = shutil.which("clang++")
    if clang is None:
        print("clang++ is not installed (scripts/setup installs it)")
        return 1
    triple = os.path.basename(compiler).split("-g++")[0]
    top = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as commands:
        entries = json.load(commands)
    library = [flag for folder in library_folders(compiler) for flag in ("-isystem", folder)]

    jobs = []
    for entry in entries:
        source = os.path.relpath(os.path.realpath(entry["file"]), top).replace(os.sep, "/")
        if not source.startswith(CHECKED) or not source.endswith(".cpp"):
            continue
        arguments = []
        for argument in shlex.split(entry["command"]):
            if argument.startswith("@"):  # CMake hands MinGW its include folders in a response file
                with open(os.path.join(entry["directory"], argument[1:]), encoding="utf-8") as response:
                    arguments += shlex.split(response.read())
            else:
                arguments.append(argument)
        kept = []
        for i, argument in enumerate(arguments):
            if argument.startswith(("-D", "-I", "-std=")):
                kept.append(argument)
            elif argument == "-isystem":
                kept += [argument, arguments[i + 1]]
        jobs.append((source, [clang, f"--target={triple}", "-fsyntax-only", "-Wall", "-Wextra", "-Werror",
                              "-pedantic-errors", *library, *kept, entry["file"]], entry["directory"]))

    def check(job):
        source, command, directory = job
        run = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        return source, run.returncode, run.stdout + run.stderr

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for source, code, output in pool.map(check, jobs):
            if code != 0:
                failed += 1
                print(f"{source}:\n{output}")
    print(f"{len(jobs)} files checked by {os.path.basename(clang)} for {triple}, {failed} refused")
    return 1 if failed or not jobs else 0


if __name__ == "__main__":
    sys.exit(main())
