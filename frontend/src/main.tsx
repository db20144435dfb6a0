import { render } from "preact";
import "./fonts";
import "./styles.css";
import { App } from "./App";

render(<App />, document.getElementById("app")!);
