"""The layering check passes on the tree as it is and fails on each kind of
wrong-way use: a kit including a header of a kit above it, the program
including a kit's own or private header or a folder above it, a wrong-way
link. Usage: CheckLayeringTest.py CHECK_SCRIPT BUILD_DIR"""

import subprocess
import sys
import unittest

CHECK, BUILD = sys.argv[1], sys.argv[2]


def run(*extra):
    result = subprocess.run([sys.executable, CHECK, "--build", BUILD, *extra],
                            capture_output=True, text=True)
    return result.returncode, result.stderr


class CheckLayeringTest(unittest.TestCase):
    def test_the_tree_passes(self):
        code, errors = run()
        self.assertEqual(code, 0, errors)

    def test_wrong_way_includes_fail(self):
        cases = [
            ("platform/support/Bad.cpp", '#include "View.h"', "platform/include/View.h"),
            ("platform/app/Bad.cpp", "#include <Entry.h>", "platform/include/Entry.h"),
            ("platform/display/Bad.cpp", "#include <Window.h>", "platform/include/Window.h"),
            ("view/Bad.cpp", '#include "VistelApp.h"', "app/VistelApp.h"),
            ("window/Bad.h", '#include "LooperPrivate.h"', "platform/app/private/LooperPrivate.h"),
            ("settings/Bad.cpp", '#include "display/Backend.h"', "platform/display/Backend.h"),
            ("filter/Bad.cpp", '#include "VistelSettings.h"', "settings/VistelSettings.h"),
            ("translators/png/Bad.cpp", '#include "Raster.h"', "platform/interface/raster/Raster.h"),
        ]
        for path, text, included in cases:
            with self.subTest(path=path, text=text):
                code, errors = run("--add", f"{path}=#pragma once\n{text}\n")
                self.assertEqual(code, 1, errors)
                self.assertIn(f"{path}:2: includes {included}", errors)

    def test_the_documented_exceptions_pass(self):
        cases = [
            ("platform/display/x11/Keys.cpp", "#include <InterfaceDefs.h>"),
            ("platform/app/Bad.cpp", '#include "EntryRef.h"'),
            ("print/Bad.cpp", '#include "VistelConstants.h"'),
            ("platform/app/Roster2.cpp", '#include "Message.h"'),
        ]
        for path, text in cases:
            with self.subTest(path=path):
                code, errors = run("--add", f"{path}={text}\n")
                self.assertEqual(code, 0, errors)

    def test_wrong_way_links_fail(self):
        cases = [
            ("vistel_support", "vistel_app"),
            ("vistel_display", "vistel_interface"),
            ("vistel_settings", "vistel_window"),
            ("vistel_view", "vistel_shell"),
            ("vistel_view", "vistel_interface"),  # a kit's headers, not only its code
            ("vistel_view", "vistel_app_private"),
        ]
        for target, dependency in cases:
            with self.subTest(target=target, dependency=dependency):
                code, errors = run("--add-link", f"{target}={dependency}")
                self.assertEqual(code, 1, errors)
                self.assertIn(f"target {target} ", errors)
                self.assertIn(f"links {dependency},", errors)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
