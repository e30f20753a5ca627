// keeps the folder non-empty until its code lands
