"""A form sent while the store is down is never lost and never sent twice unasked: its error
page brings the form back, with what was typed in it, once the store answers; the clerk sends
it again."""

import unittest
from urllib.parse import parse_qs

from harness.clipboard import page_text
from harness.program import ProgramTest, wait_until
from harness.store_pages import store_page

TYPED = "Galaxy S22 screen x6"

# "Ask for parts": a request form that reports what its field holds each time it is shown.
REQUEST_FORM = store_page("""<form method="post" action="/workspace/requests/sent">
<textarea id="t" name="parts" rows="4" cols="40"></textarea>
<button id="send">Send request</button></form>
<script>
addEventListener('pageshow', () => report('form', { value: document.getElementById('t').value }));
</script>""", "Ask for parts", targets=("t", "send"))


class FailedForm(ProgramTest):

    def sent(self):
        return [parse_qs(r["body"]).get("parts") for r in
                self.sb.requests(method="POST", path="/workspace/requests/sent")]

    def send_with_the_store_down(self):
        self.sb.page("store.test", "/workspace", REQUEST_FORM)
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the request form", ev="form", value="")
        self.click_reported(wid, "t")
        self.sb.x.keys(None, *TYPED, apart_ms=20)
        self.sb.stop_store()
        self.click_reported(wid, "send")
        text = page_text(self.sb, wid, what="the error page",
                         until=lambda t: "The store does not answer" in t)
        self.assertIn("What you typed in the form is kept", text)
        self.sb.start_store()
        return wid

    def check_back_and_sent_only_when_asked(self, wid):
        back = self.sb.wait_probe("the form back with its text", ev="form", value=TYPED)
        self.assertEqual(back["path"], "/workspace")
        self.settle()   # the time a form sent by itself would take to arrive
        self.assertEqual(self.sent(), [], "nothing is sent without the clerk")
        self.assertEqual(self.sb.requests(path="/workspace/requests/sent"), [],
                         "and the form's address is not loaded without its data")
        self.click_reported(wid, "send", doc=back["doc"])
        wait_until("the request sent", self.sent)
        self.settle()   # the time a second send would take to arrive
        self.assertEqual(self.sent(), [[TYPED]], "sent once, with what was typed")

    def test_try_again_brings_it_back_with_its_text_and_it_is_sent_only_when_asked(self):
        wid = self.send_with_the_store_down()
        self.sb.x.keys(wid, "Tab", "Return")   # "Try again", the page's first button
        self.check_back_and_sent_only_when_asked(wid)

    def test_reload_brings_it_back_with_its_text_too(self):
        wid = self.send_with_the_store_down()
        self.sb.x.keys(wid, "ctrl+r")
        self.check_back_and_sent_only_when_asked(wid)


if __name__ == "__main__":
    unittest.main()
