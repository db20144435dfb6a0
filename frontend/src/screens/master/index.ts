// The screens of the "Master Data" group.
import "./master.css";
export { KategoriScreen } from "./KategoriScreen";
export { LevelPelangganScreen } from "./LevelPelangganScreen";
export { PelangganScreen } from "./PelangganScreen";
export { ProdukScreen } from "./ProdukScreen";
export { SupplierScreen } from "./SupplierScreen";
export { UsersScreen } from "./UsersScreen";
export { WilayahScreen } from "./WilayahScreen";
export { LevelHargaScreen } from "./LevelHargaScreen";
export { PromosiScreen } from "./PromosiScreen";
