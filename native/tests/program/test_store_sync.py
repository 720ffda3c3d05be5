"""The bridge's traffic with the store's desktop API in the real window: device registration
and the notices poll that ends in desktop notifications."""

import json
import unittest

from harness.program import ProgramTest, wait_until

NOTICES = {"data": [{"title": "Price drop", "body": "Screens for the Pixel 7 are 10% off"},
                    {"title": "Order 12 shipped", "body": "Tracking: 1Z999"}],
           "latest": 42}


class StoreSync(ProgramTest):

    def test_a_store_page_registers_the_device_and_shows_new_notices_once(self):
        self.sb.store_state("notices.json", NOTICES)
        p, wid = self.started()
        registration = wait_until("the device registration", lambda: self.sb.requests(
            method="POST", path="/api/desktop/device"))[-1]
        self.assertEqual(registration["headers"]["content-type"], "application/json")
        self.assertRegex(registration["body"],
                         r'^\{"id":"desktop:[0-9a-f-]{36}","version":"1\.0\.0"\}$')
        wait_until("two notifications", lambda: len(self.sb.notifications_seen()) == 2)
        self.assertEqual([(n["summary"], n["body"]) for n in self.sb.notifications_seen()],
                         [(n["title"], n["body"]) for n in NOTICES["data"]])
        first_poll = self.sb.requests(path="/api/desktop/notices")[0]
        self.assertEqual(first_poll["query"], "")

        # A new page load polls again at once, from the stored cursor, with the same device.
        self.sb.x.keys(wid, "ctrl+r")
        wait_until("the second poll",
                   lambda: len(self.sb.requests(path="/api/desktop/notices")) == 2)
        self.assertEqual(self.sb.requests(path="/api/desktop/notices")[1]["query"], "after=42")
        registrations = self.sb.requests(method="POST", path="/api/desktop/device")
        self.assertEqual(len(registrations), 2)
        self.assertEqual(json.loads(registrations[1]["body"])["id"],
                         json.loads(registration["body"])["id"])
        self.settle()   # the time a notice shown twice would take
        self.assertEqual(len(self.sb.notifications_seen()), 2, "no notice is shown twice")


if __name__ == "__main__":
    unittest.main()
